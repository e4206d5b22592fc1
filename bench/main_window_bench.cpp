// Process start to the main window shown, against a bare frame of the same
// size made and shown the same way. Each start is a fresh process of this
// program; the parent times it from the spawn to the child's word that its
// window has painted. Needs a display (xvfb-run).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/main_frame.h"
#include "app/startup/my_app.h"
#include "bench/percentiles.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/sound/offline_audio.h"

extern char** environ;

namespace {
constexpr int kShownFd = 3;
std::string self;

// Tells the parent once the window is on the screen with its first paint
// done, and ends without tearing anything down: only the start is timed.
void reportWhenShown(wxFrame* frame) {
  frame->Bind(wxEVT_IDLE, [frame](wxIdleEvent&) {
    if (!frame->IsShownOnScreen()) return;
    frame->Update();
    const char shown = 1;
    if (write(kShownFd, &shown, 1) != 1) std::_Exit(1);
    std::_Exit(0);
  });
}

class MainWindowApp : public MyApp {
 public:
  bool OnInit() override {
    if (!MyApp::OnInit()) return false;
    reportWhenShown(static_cast<wxFrame*>(GetTopWindow()));
    return true;
  }
};

class BareFrameApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Sorvalinte", wxPoint(50, 50), wxSize(950, 750));
    frame->Show();
    reportWhenShown(frame);
    return true;
  }
};

int runChild(bool mainWindow) {
  // The engine's devices without hardware, as in the tests.
  platform::midi::installBackend(std::make_unique<platform::midi::LoopbackMidi>());
  platform::sound::installAudioBackend(std::make_unique<platform::sound::OfflineAudio>());
  wxApp::SetInstance(mainWindow ? static_cast<wxApp*>(new MainWindowApp) : new BareFrameApp);
  int argc = 1;
  char* argv[] = {self.data(), nullptr};
  return wxEntry(argc, argv);
}

// Nanoseconds from the spawn of a child to its window shown.
double timeStart(const char* kind) {
  int shown[2];
  if (pipe(shown) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, shown[1], kShownFd);
  char* argv[] = {self.data(), const_cast<char*>(kind), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ) != 0) std::abort();
  close(shown[1]);
  char byte = 0;
  const bool told = read(shown[0], &byte, 1) == 1;
  const auto end = std::chrono::steady_clock::now();
  close(shown[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(child, &status, 0);
  if (!told) std::abort();
  return std::chrono::duration<double, std::nano>(end - start).count();
}

void BM_StartToMainWindowShown(benchmark::State& state) {
  timeStart("--main");  // the first start fills the user's folder
  std::vector<double> oursNs, bareNs;
  for (auto _ : state) {
    oursNs.push_back(timeStart("--main"));
    bareNs.push_back(timeStart("--bare"));
    state.SetIterationTime(oursNs.back() / 1e9);
  }
  std::sort(oursNs.begin(), oursNs.end());
  std::sort(bareNs.begin(), bareNs.end());
  const double ours = percentile(oursNs, 0.5), bare = percentile(bareNs, 0.5);
  state.counters["main_window_ms"] = ours / 1e6;
  state.counters["bare_frame_ms"] = bare / 1e6;
  state.counters["main_to_bare"] = ours / bare;
}
BENCHMARK(BM_StartToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
}  // namespace

int main(int argc, char** argv) {
  self = std::filesystem::canonical("/proc/self/exe").string();
  if (argc == 2 && std::strcmp(argv[1], "--main") == 0) return runChild(true);
  if (argc == 2 && std::strcmp(argv[1], "--bare") == 0) return runChild(false);
  // A home of its own, so that no user's configuration or documents count.
  char home[] = "/tmp/sorv-bench-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  setenv("LANG", "en_GB.UTF-8", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(home);
  return 0;
}

#include "tests/app/main_window_fixture.h"

#include <wx/evtloop.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>

#include "app/shell/window_globals.h"
#include "engine/solution.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/sound/offline_audio.h"
#include "tests/app/settle.h"
#include "tests/support/ring_helpers.h"

MainWindowTest::MainWindowTest() {
  setenv("HOME", home.path().c_str(), 1);
  // With these unset, the configuration and data folders follow from HOME, and LANG alone decides
  // the language.
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
  setenv("LANG", "en_GB.UTF-8", 1);
  auto midi = std::make_unique<platform::midi::LoopbackMidi>();
  loopback = midi.get();
  midi->addDevice(platform::midi::Direction::input, "Keyboard");
  midi->addDevice(platform::midi::Direction::output, "Expander");
  platform::midi::installBackend(std::move(midi));
  auto audio = std::make_unique<platform::sound::OfflineAudio>();
  audio->addDevice(platform::sound::DeviceRole::lowLatency, "Studio");
  audio->addDevice(platform::sound::DeviceRole::systemDefault, "Default");
  platform::sound::installAudioBackend(std::move(audio));
}

MainWindowTest::~MainWindowTest() {
  if (mainFrame) close(true);
  // A test that went wrong leaves no solution to the next, nor window
  // messages: a ring that is not empty wakes no later window.
  freeSolution(currentSolution.exchange(nullptr));
  drainGuiMessages();
  platform::midi::installBackend(nullptr);
  platform::sound::installAudioBackend(nullptr);
}

tavuDurmelin* MainWindowTest::show() {
  frame->Show();
  frame->Raise();
  for (int i = 0; i < 100 && !frame->IsShownOnScreen(); ++i) settle(10);
  return frame;
}

bool MainWindowTest::close(bool force) {
  // A copy is kept because mainFrame is cleared when the window goes. Afterwards the copy is only
  // compared as an address, never followed.
  tavuDurmelin* closing = mainFrame;
  if (!closing) return true;
  closing->Close(force);
  settle();
  if (mainFrame) return false;
  frame = nullptr;
  return !wxTopLevelWindows.Find(closing);
}

void MainWindowTest::settle(int ms) { settleToolkit(ms); }

std::unique_ptr<wxFileConfig> MainWindowTest::storedConfig() const {
  return std::make_unique<wxFileConfig>("test", wxEmptyString, configFile(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

void MainWindowTest::storeConfig(const std::function<void(wxConfigBase&)>& write) const {
  std::filesystem::create_directories(home.path() / ".config");
  wxFileConfig config("test", wxEmptyString, configFile(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  write(config);
  config.Flush();
}

void MainWindowTest::skipAssistantAtStart() const {
  storeConfig([](wxConfigBase& config) {
    // Only missing flags are written, so a test that stored its own value beforehand keeps it.
    for (const char* flag : {"view/intro", "view/beginner"})
      if (!config.Exists(flag)) config.Write(flag, false);
  });
}

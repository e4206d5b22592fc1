// The start-up over a real JACK server: a note from another client's MIDI
// port, once the hardware document's devices have started, sounds on the
// synthesiser at the audio output, heard by a third client; the program is
// one client with its MIDI and audio ports, and both come back on a server
// that runs again after a crash.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/plugin_trust.h"
#include "engine/audio/vst_slots.h"
#include "engine/event_thread.h"
#include "engine/hardware_startup.h"
#include "engine/jack_server_stop.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/processors.h"
#include "platform/plugins/plugin.h"
#include "platform/sound/jack_audio_backend.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/plugins/tiny_fault.h"
#include "tests/plugins/tiny_plugin_probes.h"
#include "tests/support/jack_listener.h"
#include "tests/support/jack_midi_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/returns_within.h"
#include "tests/support/server_stop_notices.h"
#include "tests/support/sine_file.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/tiny_soundfont.h"

using namespace std::chrono_literals;

namespace {
class HardwareStartupJackMidi : public JackMidiFixture {
 protected:
  void TearDown() override {
    events.stop();
    ::closeAllPorts();
    platform::sound::installAudioBackend(nullptr);
    hardwareReady = false;
    JackMidiFixture::TearDown();
  }
  // The energy heard over `time`.
  double heard(JackListener& desk, std::chrono::milliseconds time) {
    desk.takeRms();
    std::this_thread::sleep_for(time);
    return desk.takeRms();
  }
  // Whether a window of `window` hears more than `floor` (or, `quiet`, less)
  // within ten seconds: a busy machine, under a sanitizer above all, may be
  // slow to start or stop the sound.
  bool hearsWithin(JackListener& desk, bool quiet, double floor, std::chrono::milliseconds window) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    do {
      if (const double rms = heard(desk, window); quiet ? rms < floor : rms > floor) return true;
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
  }
  // A note from `keys` sounds, and stops with its note-off.
  void expectANoteSounds(JackPeer& keys, JackListener& desk) {
    // The start-up silence of the MIDI input ends after half a second.
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!midiInputEnabled && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(midiInputEnabled);
    EXPECT_LT(heard(desk, 200ms), 1e-4);
    keys.play({{0, {0x90, 69, 127}}});
    EXPECT_TRUE(hearsWithin(desk, false, 2e-3, 100ms));
    keys.play({{0, {0x80, 69, 0}}});
    EXPECT_TRUE(hearsWithin(desk, true, 1e-4, 200ms)) << "and stops with its note-off";
  }

  // The hardware document: `keys` plays the SoundFont synthesiser, which
  // plays on the JACK server.
  TavuMateriel& playKeysOnTheServersSynthesiser(JackPeer& keys) {
    platform::sound::installAudioBackend(std::make_unique<platform::sound::JackAudioBackend>());
    const std::string font = folder.file("sines.sf2");
    writeTinySoundfont(font, {{0, 0}});
    TavuMateriel& hw = *currentSolution->hardware;
    hw.midiInDevice = {findDevice(platform::midi::Direction::input, keys.outName()), -1, -1, -1, -1, 0};
    hw.bassasio = 0;  // the JACK server
    hw.bassmidisf2 = font;
    return hw;
  }

  // Freed after TearDown has stopped the event thread that reads it.
  ScopedSolution solution;
  tavuThread events;
  TempFolder folder;
};

TEST_F(HardwareStartupJackMidi, AKeyboardNoteSoundsAtTheAudioOutput) {
  JackPeer keys("keys");
  JackListener desk("desk");
  ASSERT_TRUE(keys.ok());
  ASSERT_TRUE(desk.ok());
  playKeysOnTheServersSynthesiser(keys);
  ASSERT_TRUE(restartHardware());
  ASSERT_TRUE(events.run());
  ASSERT_TRUE(desk.listenTo("Sorvalinte"));
  expectANoteSounds(keys, desk);

  // What a port listing shows: one client of ours, with its MIDI and audio
  // ports, the pair played into the server's playback.
  jack_client_t* look = jack_client_open("look", JackNoStartServer, nullptr);
  ASSERT_TRUE(look);
  std::vector<std::string> ours;
  if (const char** ports = jack_get_ports(look, "^Sorvalinte", nullptr, 0)) {
    for (const char** port = ports; *port; ++port) ours.emplace_back(*port);
    jack_free(ports);
  }
  const char** connected = jack_port_get_all_connections(look, jack_port_by_name(look, "Sorvalinte:out_1"));
  const bool toPlayback = connected && std::string(connected[0]) == "system:playback_1";
  jack_free(connected);
  jack_client_close(look);
  EXPECT_TRUE(toPlayback);
  for (const std::string& port : ours) EXPECT_EQ(port.rfind("Sorvalinte:", 0), 0u) << port;
  EXPECT_NE(std::find(ours.begin(), ours.end(), "Sorvalinte:in-1"), ours.end()) << "the keyboard's MIDI port";
  EXPECT_NE(std::find(ours.begin(), ours.end(), "Sorvalinte:out_1"), ours.end());
  EXPECT_NE(std::find(ours.begin(), ours.end(), "Sorvalinte:out_2"), ours.end());
}

TEST_F(HardwareStartupJackMidi, AStoppedServerIsToldOnceAndARestartOnTheNextOneReopensItsDevices) {
  platform::sound::installAudioBackend(std::make_unique<platform::sound::JackAudioBackend>());
  LogCapture log;
  ServerStopNotices notices(noteJackServerStop);
  auto keys = std::make_unique<JackPeer>("keys");
  ASSERT_TRUE(keys->ok());
  const std::string font = folder.file("sines.sf2");
  writeTinySoundfont(font, {{0, 0}});
  TavuMateriel& hw = *currentSolution->hardware;
  const int device = findDevice(platform::midi::Direction::input, keys->outName());
  hw.midiInDevice = {device, -1, -1, -1, -1, 0};
  hw.bassasio = 0;  // the JACK server
  hw.bassmidisf2 = font;
  ASSERT_TRUE(restartHardware());
  ASSERT_TRUE(events.run());

  server->crash();
  keys.reset();
  for (int wait = 0; wait < 200 && notices.count() == 0; ++wait) std::this_thread::sleep_for(50ms);
  bool ready = true;
  EXPECT_TRUE(returnsWithin(20s, [&] { ready = restartHardware(); })) << "the restart waited for the server";
  EXPECT_FALSE(ready) << "its MIDI-in device went with the server";

  server->start();
  ASSERT_TRUE(server->waitReady()) << "jackd did not come back";
  JackPeer keysBack("keys");
  JackListener desk("desk");
  ASSERT_TRUE(keysBack.ok());
  ASSERT_TRUE(desk.ok());
  EXPECT_TRUE(restartHardware());
  EXPECT_EQ(hw.midiInOpened[0], device);
  EXPECT_TRUE(audioOutput().asioInUse) << "the audio came back with MIDI";
  ASSERT_TRUE(desk.listenTo("Sorvalinte"));
  expectANoteSounds(keysBack, desk);
  // The pump's ticks tell it.
  reportJackServerStop();
  reportJackServerStop();
  EXPECT_EQ(log.count(wxLOG_Error, "Le serveur JACK s'est arrete"), 1) << "told once";
}

// An instrument plug-in hangs in its block beside the synthesiser on the
// JACK server's device: the server goes on processing every client, a note
// from the keyboard still sounds, the plug-in is named once, and a restart
// brings MIDI and audio back without it.
TEST_F(HardwareStartupJackMidi, APlugInThatHangsStopsNeitherTheServerNorTheRestOfTheProgram) {
  struct Ungated {
    ~Ungated() { requireAllowedPlugins(std::nullopt); }
  } ungated;
  JackPeer keys("keys");
  JackListener desk("desk");
  ASSERT_TRUE(keys.ok());
  ASSERT_TRUE(desk.ok());
  LogCapture log;
  TavuMateriel& hw = playKeysOnTheServersSynthesiser(keys);
  hw.vsti[0] = SORV_TINY_INSTRUMENT;
  hw.porton[kFirstVstPort] = 1;
  hw.vstdelayon[0] = 0;
  requireAllowedPlugins(std::vector<std::string>{SORV_TINY_INSTRUMENT});
  ASSERT_TRUE(restartHardware());
  ASSERT_NE(vstHandleOfSlot(0), nullptr);
  ASSERT_TRUE(events.run());
  ASSERT_TRUE(desk.listenTo("Sorvalinte"));

  TinyHang hang(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(hang.from(1));
  // The pump's ticks, until one names it.
  for (int tick = 0; tick < 50 && log.count(wxLOG_Error, "ne repond plus") == 0; ++tick) {
    reportFailedVstPlugins();
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(vstHandleOfSlot(0)->hung());
  expectANoteSounds(keys, desk);
  reportFailedVstPlugins();
  EXPECT_EQ(log.count(wxLOG_Error, "Le plug-in " + std::string(SORV_TINY_INSTRUMENT) + " ne repond plus"), 1);

  EXPECT_TRUE(returnsWithin(5s, [] { restartHardware(); }));
  EXPECT_EQ(vstHandleOfSlot(0), nullptr) << "left closed";
  // The desk kept its connections across the restart.
  expectANoteSounds(keys, desk);
  EXPECT_EQ(log.count(wxLOG_Error, "ne repond plus"), 1) << "named once";
}

// An instrument plug-in whose block hangs, on the JACK server's device: the
// restart does not wait for it for ever, names the plug-in and leaves it
// closed; the block that returns after all finds what it reaches. The
// process's exit code: 0 when all went so.
int restartPastAHungPlugin() {
  auto failed = [](int code, const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return code;
  };
  JackServer server;
  if (!server.waitReady()) return failed(2, "jackd did not come up");
  ScopedSolution solution;
  LogCapture log;
  platform::sound::installAudioBackend(std::make_unique<platform::sound::JackAudioBackend>());
  TavuMateriel& hw = *currentSolution->hardware;
  hw.bassasio = 0;  // the JACK server
  hw.vsti[0] = SORV_TINY_INSTRUMENT;
  hw.porton[kFirstVstPort] = 1;
  hw.vstdelayon[0] = 0;
  requireAllowedPlugins(std::vector<std::string>{SORV_TINY_INSTRUMENT});
  restartHardware();
  if (!vstHandleOfSlot(0)) return failed(2, "the instrument did not open");
  void* library = dlopen(SORV_TINY_INSTRUMENT, RTLD_NOW | RTLD_NOLOAD);
  auto hold = reinterpret_cast<TinyPluginHold>(dlsym(library, kTinyPluginHold));
  auto held = reinterpret_cast<TinyPluginHeldCalls>(dlsym(library, kTinyPluginHeldCalls));
  hold(kTinyHoldBlocks);
  for (int wait = 0; wait < 500 && held() == 0; ++wait) std::this_thread::sleep_for(10ms);
  if (held() == 0) return failed(2, "no block came");

  if (!returnsWithin(5s, [] { restartHardware(); })) return failed(3, "the restart waited for the plug-in");
  if (vstHandleOfSlot(0)) return failed(4, "the plug-in opened again");
  if (log.count(wxLOG_Error, SORV_TINY_INSTRUMENT) != 1) return failed(5, "the plug-in was not named once");
  hold(0);
  for (int wait = 0; wait < 100 && held() > 0; ++wait) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(100ms);  // whatever the render does next, on kept memory
  requireAllowedPlugins(std::nullopt);
  ::closeAllPorts();
  platform::sound::installAudioBackend(nullptr);
  dlclose(library);
  return 0;
}
}  // namespace

// The hung block's thread stays in the plug-in's library for good, in a
// process of its own.
TEST(HardwareStartupJackDeathTest, ARestartPastAHungPlugInEndsNamesItAndLeavesItClosed) {
  if (!JackServer::installed()) GTEST_SKIP() << "jackd is not installed: no JACK server to test against";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(restartPastAHungPlugin()), testing::ExitedWithCode(0), "");
}

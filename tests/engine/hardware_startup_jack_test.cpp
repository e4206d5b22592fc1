// The start-up over a real JACK server: a note from another client's MIDI
// port, once the hardware document's devices have started, sounds on the
// synthesiser at the audio output, heard by a third client.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/audio_output.h"
#include "engine/event_thread.h"
#include "engine/hardware_startup.h"
#include "engine/jack_server_stop.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/processors.h"
#include "platform/sound/portaudio_backend.h"
#include "tests/engine/audio/audio_fixture.h"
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
  platform::sound::installAudioBackend(std::make_unique<platform::sound::PortAudioBackend>());
  const std::string font = folder.file("sines.sf2");
  writeTinySoundfont(font, {{0, 0}});
  TavuMateriel& hw = *currentSolution->hardware;
  hw.midiInDevice = {findDevice(platform::midi::Direction::input, keys.outName()), -1, -1, -1, -1, 0};
  hw.bassasio = 0;  // the JACK server
  hw.bassmidisf2 = font;
  ASSERT_TRUE(restartHardware());
  ASSERT_TRUE(events.run());
  ASSERT_TRUE(desk.listenTo("Sorvalinte"));
  // The start-up silence of the MIDI input ends after half a second.
  std::this_thread::sleep_for(700ms);
  EXPECT_LT(heard(desk, 200ms), 1e-4);
  keys.play({{0, {0x90, 69, 127}}});
  EXPECT_GT(heard(desk, 500ms), 2e-3);
  keys.play({{0, {0x80, 69, 0}}});
  std::this_thread::sleep_for(200ms);
  EXPECT_LT(heard(desk, 200ms), 1e-4) << "and stops with its note-off";
}

TEST_F(HardwareStartupJackMidi, AStoppedServerIsToldOnceAndARestartOnTheNextOneReopensItsDevices) {
  ScopedOfflineAudio audio;
  LogCapture log;
  ServerStopNotices notices(noteJackServerStop);
  auto keys = std::make_unique<JackPeer>("keys");
  ASSERT_TRUE(keys->ok());
  const std::string font = folder.file("sines.sf2");
  writeTinySoundfont(font, {{0, 0}});
  TavuMateriel& hw = *currentSolution->hardware;
  const int device = findDevice(platform::midi::Direction::input, keys->outName());
  hw.midiInDevice = {device, -1, -1, -1, -1, 0};
  hw.bassasio = -1;  // the default device, offline
  hw.bassmidisf2 = font;
  ASSERT_TRUE(restartHardware());

  server->crash();
  keys.reset();
  for (int wait = 0; wait < 200 && notices.count() == 0; ++wait) std::this_thread::sleep_for(50ms);
  bool ready = true;
  EXPECT_TRUE(returnsWithin(20s, [&] { ready = restartHardware(); })) << "the restart waited for the server";
  EXPECT_FALSE(ready) << "its MIDI-in device went with the server";

  server->start();
  ASSERT_TRUE(server->waitReady()) << "jackd did not come back";
  JackPeer keysBack("keys");
  ASSERT_TRUE(keysBack.ok());
  EXPECT_TRUE(restartHardware());
  EXPECT_EQ(hw.midiInOpened[0], device);
  // The pump's ticks tell it.
  reportJackServerStop();
  reportJackServerStop();
  EXPECT_EQ(log.count(wxLOG_Error, "JACK"), 1) << "told once";
}
}  // namespace

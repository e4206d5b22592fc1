// The JACK backend under the port layer, against a private JACK server with
// the dummy driver and peer clients that play and record at exact frames.

#include "platform/midi/jack_midi_backend.h"

#include <memory>
#include <string>
#include <vector>

#include "tests/support/jack_midi_fixture.h"

using namespace platform::midi;

namespace {

using JackMidiTest = JackMidiFixture;

// Every message the layer receives goes straight back out.
struct Thru {
  MidiOutHandle out = 0;
  static void forward(void* self, const MidiInput& input) { sendShort(static_cast<Thru*>(self)->out, input.message); }
};

JackPeer::Event note(jack_nframes_t frame, std::uint8_t status, std::uint8_t pitch) {
  return {frame, {status, pitch, static_cast<std::uint8_t>(status >= 0x90 ? 100 : 0)}};
}

}  // namespace

TEST_F(JackMidiTest, MessagesComeOutOnePeriodLaterKeepingTheirFramesAndOrder) {
  JackPeer keyboard("peer-keyboard"), synth("peer-synth");
  ASSERT_TRUE(keyboard.ok() && synth.ok());
  Thru thru;
  MidiInHandle in = 0;
  ASSERT_EQ(openOutput(findDevice(Direction::output, synth.inName()), thru.out), kMidiOk);
  ASSERT_EQ(openInput(findDevice(Direction::input, keyboard.outName()), &Thru::forward, &thru, in), kMidiOk);
  ASSERT_EQ(startInput(in), kMidiOk);

  ASSERT_TRUE(keyboard.reaches(synth)) << "nothing crossed the server";

  jack_nframes_t period = backend->periodFrames();
  // Anywhere in a cycle, across cycles, and a note-off on the frame of its
  // note-on.
  std::vector<JackPeer::Event> score;
  for (jack_nframes_t offset : {3u, 77u, 78u, 200u, period - 1, period + 13, 3 * period + 128}) {
    std::uint8_t pitch = static_cast<std::uint8_t>(40 + score.size());
    score.push_back(note(offset, 0x90, pitch));
    score.push_back(note(offset + (offset % 2), 0x80, pitch));
  }
  std::vector<JackPeer::Event> played = keyboard.play(score);
  ASSERT_TRUE(synth.waitReceived(played.size()));
  expectOnePeriodLater(played, synth.received(), 3);
}

TEST_F(JackMidiTest, DevicesKeepTheirNumbersAndNamesAsOtherPortsComeAndGo) {
  auto first = std::make_unique<JackPeer>("peer-first");
  ASSERT_TRUE(first->ok());
  int firstIn = findDevice(Direction::input, "peer-first:out");
  int firstOut = findDevice(Direction::output, "peer-first:in");
  ASSERT_GE(firstIn, 0);
  ASSERT_GE(firstOut, 0);

  JackPeer second("peer-second");
  ASSERT_TRUE(second.ok());
  int secondIn = findDevice(Direction::input, "peer-second:out");
  ASSERT_GT(secondIn, firstIn);
  int count = deviceCount(Direction::input);

  // Our own ports are no devices, and opening one changes no number.
  MidiInHandle secondHandle = 0;
  auto ignore = [](void*, const MidiInput&) {};
  ASSERT_EQ(openInput(secondIn, ignore, nullptr, secondHandle), kMidiOk);
  EXPECT_EQ(deviceCount(Direction::input), count);

  first.reset();
  EXPECT_EQ(deviceCount(Direction::input), count);
  EXPECT_EQ(deviceName(Direction::input, firstIn), "peer-first:out");
  EXPECT_EQ(deviceName(Direction::output, firstOut), "peer-first:in");
  EXPECT_EQ(deviceName(Direction::input, secondIn), "peer-second:out");
  MidiInHandle handle = 0;
  EXPECT_EQ(openInput(firstIn, ignore, nullptr, handle), kMidiBadDevice) << "its port is gone";

  JackPeer back("peer-first");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(findDevice(Direction::input, "peer-first:out"), firstIn);
  EXPECT_EQ(deviceCount(Direction::input), count);
  ASSERT_EQ(openInput(firstIn, ignore, nullptr, handle), kMidiOk);
  EXPECT_EQ(closeInput(handle), kMidiOk);
  EXPECT_EQ(closeInput(secondHandle), kMidiOk);
}

// The engine played through the JACK backend while a document load holds
// it: JACK's thread goes on without waiting, and the engine plays what
// came meanwhile once the load is over, all of it, in order.

#include <chrono>
#include <thread>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/records/translateur.h"
#include "tests/support/jack_midi_fixture.h"
#include "tests/support/jack_peer.h"
#include "tests/support/stage_engine.h"

using platform::midi::Direction;

using JackMidiEngine = JackMidiFixture;

TEST_F(JackMidiEngine, InputDuringADocumentLoadIsPlayedAfterItWholeAndInOrder) {
  JackPeer keyboard("peer-keyboard"), synth("peer-synth");
  ASSERT_TRUE(keyboard.ok() && synth.ok());
  StageEngine engine;
  ASSERT_TRUE(
      engine.start(findDevice(Direction::input, keyboard.outName()), findDevice(Direction::output, synth.inName())));
  ASSERT_TRUE(keyboard.reaches(synth)) << "direct play never reached the synth";

  // A note every 48 frames (a millisecond), for longer than the server's
  // queues and the engine's ring would hold if anything waited.
  std::vector<JackPeer::Event> score;
  for (int i = 0; i < 120; ++i) {
    auto pitch = static_cast<std::uint8_t>(20 + i % 100);
    score.push_back({static_cast<jack_nframes_t>(96 * i), {0x90, pitch, 100}});
    score.push_back({static_cast<jack_nframes_t>(96 * i + 48), {0x80, pitch, 0}});
  }
  std::uint32_t droppedBefore = platform::midi::droppedMessages();
  backend->takeLongestCycleMicros();  // the cycles that set the connections up
  lockEngine();
  std::vector<JackPeer::Event> played = keyboard.play(score);
  bool heardDuringLoad = synth.waitReceived(1, 50);
  // What a load does to the documents.
  currentSolution->translator = cloneTranslateur(currentSolution->translator.get());
  currentSolution->user = cloneUtilisateur(currentSolution->user.get());
  unlockEngine(false, 0, true);
  EXPECT_FALSE(heardDuringLoad);

  // The reload's reset sends its controllers besides.
  auto notesHeard = [&] {
    std::vector<JackPeer::Event> notes;
    for (const JackPeer::Event& event : synth.received())
      if ((event.bytes[0] & 0xE0) == 0x80) notes.push_back(event);
    return notes;
  };
  for (int wait = 0; wait < 500 && notesHeard().size() < played.size(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<JackPeer::Event> heard = notesHeard();
  ASSERT_EQ(heard.size(), played.size());
  for (std::size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(heard[i].bytes[0], played[i].bytes[0]) << i;
    EXPECT_EQ(heard[i].bytes[1], played[i].bytes[1]) << i;
  }
  EXPECT_EQ(platform::midi::droppedMessages(), droppedBefore);
  std::uint32_t periodMicros = backend->periodFrames() * 1000000 / backend->sampleRate();
  // A cycle that waited for the load would take all of it; one that takes
  // a period is an xrun.
  EXPECT_LT(backend->takeLongestCycleMicros(), periodMicros) << "JACK's thread waited";
}

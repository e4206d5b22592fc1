// The engine played through the JACK backend while a document load holds
// it: JACK's thread goes on without waiting, and the engine plays what
// came meanwhile once the load is over, all of it, in order.

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/records/translateur.h"
#include "tests/support/jack_midi_fixture.h"
#include "tests/support/jack_peer.h"
#include "tests/support/log_capture.h"
#include "tests/support/stage_engine.h"

using platform::midi::Direction;

// The engine on stage between a keyboard and a synth, both other clients,
// playing directly what the keyboard plays.
class JackMidiEngine : public JackMidiFixture {
 protected:
  void SetUp() override {
    JackMidiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    keyboard = std::make_unique<JackPeer>("peer-keyboard");
    synth = std::make_unique<JackPeer>("peer-synth");
    ASSERT_TRUE(keyboard->ok() && synth->ok());
    engine = std::make_unique<StageEngine>();
    ASSERT_TRUE(engine->start(findDevice(Direction::input, keyboard->outName()),
                              findDevice(Direction::output, synth->inName())));
    ASSERT_TRUE(keyboard->reaches(*synth)) << "direct play never reached the synth";
  }
  void TearDown() override {
    engine.reset();
    keyboard.reset();
    synth.reset();
    JackMidiFixture::TearDown();
  }

  // The notes of what the synth heard; the engine's resets send controllers
  // besides, and a probe of the set-up may come late.
  static std::vector<JackPeer::Event> notesHeard(const JackPeer& synth) {
    std::vector<JackPeer::Event> notes;
    for (const JackPeer::Event& event : synth.received())
      if ((event.bytes[0] & 0xE0) == 0x80 && event.bytes[1] != JackPeer::kProbeKey) notes.push_back(event);
    return notes;
  }
  static std::vector<JackPeer::Event> waitForNotes(const JackPeer& synth, std::size_t count) {
    for (int wait = 0; wait < 500 && notesHeard(synth).size() < count; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return notesHeard(synth);
  }

  // Made once the server is up.
  std::unique_ptr<JackPeer> keyboard;
  std::unique_ptr<JackPeer> synth;
  std::unique_ptr<StageEngine> engine;
};

TEST_F(JackMidiEngine, DirectPlayAnswersEachNoteOnePeriodAfterItsFrame) {
  // Anywhere in a cycle, a few in one cycle, and each note-off close behind
  // its note-on, as a quick player's are.
  jack_nframes_t period = backend->periodFrames();
  std::vector<JackPeer::Event> score;
  for (jack_nframes_t at : {0u, 5u, 90u, 91u, 200u, period - 1, 2 * period + 30, 3 * period + 250}) {
    auto pitch = static_cast<std::uint8_t>(60 + score.size() / 2);
    score.push_back({5 * at, {0x90, pitch, 100}});
    score.push_back({5 * at + 1 + at % 3, {0x80, pitch, 0}});
  }
  std::vector<JackPeer::Event> played = keyboard->play(score);
  expectOnePeriodLater(played, waitForNotes(*synth, played.size()), 2);
}

TEST_F(JackMidiEngine, InputDuringADocumentLoadIsPlayedAfterItWholeAndInOrder) {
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
  std::vector<JackPeer::Event> played = keyboard->play(score);
  bool heardDuringLoad = synth->waitReceived(1, 50);
  // What a load does to the documents.
  currentSolution->translator = cloneTranslateur(currentSolution->translator.get());
  currentSolution->user = cloneUtilisateur(currentSolution->user.get());
  unlockEngine(false, true);
  EXPECT_FALSE(heardDuringLoad);

  std::vector<JackPeer::Event> heard = waitForNotes(*synth, played.size());
  EXPECT_EQ(platform::midi::droppedMessages(), droppedBefore);
#ifdef SORV_THREAD_SANITIZER
  // Instrumented, the JACK thread runs several times slower: the cycle
  // that writes the whole backlog may overrun its period, and the server
  // then drops what the synthesiser could not take. What it hears keeps
  // its order.
  ASSERT_LE(heard.size(), played.size());
  std::size_t next = 0;
  for (const JackPeer::Event& note : heard) {
    while (next < played.size() && std::memcmp(played[next].bytes, note.bytes, 2) != 0) ++next;
    ASSERT_LT(next++, played.size()) << "heard out of order";
  }
#else
  ASSERT_EQ(heard.size(), played.size());
  for (std::size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(heard[i].bytes[0], played[i].bytes[0]) << i;
    EXPECT_EQ(heard[i].bytes[1], played[i].bytes[1]) << i;
  }
  std::uint32_t periodMicros = backend->periodFrames() * 1000000 / backend->sampleRate();
  // A cycle that waited for the load would take all of it; one that takes
  // a period is an xrun.
  EXPECT_LT(backend->takeLongestCycleMicros(), periodMicros) << "JACK's thread waited";
#endif
}

// A keyboard that leaves the server while a key is down lets go of it, as
// an unplugged ALSA keyboard does: the server's news of its port leaving
// comes first, and a check before it finds the keyboard there.
TEST_F(JackMidiEngine, AKeyboardThatLeavesTheServerLetsGoOfItsKeys) {
  keyboard->play({{0, {0x90, 60, 100}}});
  ASSERT_EQ(waitForNotes(*synth, 1).size(), 1u);
  releaseVanishedMidiInputs();
  EXPECT_FALSE(synth->waitReceived(2, 100)) << "released while the keyboard is there";
  EXPECT_FALSE(platform::midi::takeDeviceDeparture());

  keyboard.reset();
  bool told = false;
  for (int wait = 0; wait < 300 && !told; ++wait) {
    told = platform::midi::takeDeviceDeparture();
    if (!told) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(told) << "no news of the port leaving";
  LogCapture log;
  releaseVanishedMidiInputs();
  std::vector<JackPeer::Event> notes = waitForNotes(*synth, 2);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].bytes[0] & 0x0F, 0);
  EXPECT_EQ(notes[1].bytes[1], 60);
  EXPECT_TRUE((notes[1].bytes[0] & 0xF0) == 0x80 || notes[1].bytes[2] == 0) << "not a release";
  EXPECT_EQ(log.count(wxLOG_Warning, "peer-keyboard:out"), 1);
}

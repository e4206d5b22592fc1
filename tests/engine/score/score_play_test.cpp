// The score played per voice from keys injected on the loopback keyboard,
// and the commands that move the voices, on a small compiled score. Times
// come from the fake clock.

#include "engine/score/score_play.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "documents/document_loads.h"
#include "engine/event_thread.h"
#include "engine/interpreter/pending_notes.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/midi/delayed_send_table.h"
#include "engine/score/score_commands.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_marks.h"
#include "tests/engine/score/score_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_input_fixture.h"
#include "tests/support/temp_folder.h"

// Found by the test macros for a type of the engine's.
bool operator==(ScorePosition a, ScorePosition b) {
  return a.orderIndex == b.orderIndex && a.eventIndex == b.eventIndex;
}
std::ostream& operator<<(std::ostream& out, ScorePosition at) {
  return out << "(" << at.orderIndex << "," << at.eventIndex << ")";
}

namespace {

constexpr int kVoiceKey = 36;        // voice 0's selecteur
constexpr int kSecondVoiceKey = 37;  // voice 1's
constexpr int kFirstMoveKey = 90;    // move0 to move8 on 90 to 98

enum Move {
  toEnd,
  nextMeasure,
  nextSystem,
  previousEvent,
  resync,
  nextEvent,
  toStart,
  previousMeasure,
  previousSystem
};

// Track 0 on voice 0, all in 4/4 at the default tempo.
// System 0, measure 0: quarters 60, 62, then 64 and 67 together (one
// group), then 65; measure 1: halves 69, 71.
// System 1, measure 0: halves 72, 74; measure 1: a whole 76.
// Voice 0's groups stand at (0,0) (0,1) (0,2) (0,4) (0,5) (0,6) (1,0)
// (1,1) (1,2); the end marker is entry 2.
class ScorePlay : public MidiInputTest {
 protected:
  ScorePlay() {
    cancelThruEcho();
    fillScoreMarkTexts();
    resetScoreCompile();
    currentSolution->score = clonePartition(nullptr);
    SystemRecord& first = addSystem();
    for (auto [start, duration, pitch] : {std::tuple{0, 960, 60},
                                          {960, 960, 62},
                                          {1920, 960, 64},
                                          {1920, 960, 67},
                                          {2880, 960, 65},
                                          {3840, 1920, 69},
                                          {5760, 1920, 71}})
      addEvent(first, start, duration, pitch);
    SystemRecord& second = addSystem();
    for (auto [start, duration, pitch] : {std::tuple{0, 1920, 72}, {1920, 1920, 74}, {3840, 3840, 76}})
      addEvent(second, start, duration, pitch);
    user().voice[0].note.pitch = kVoiceKey;
    user().voice[1].note.pitch = kSecondVoiceKey;
    for (int i = 0; i < 9; ++i) user().move[i].note.pitch = kFirstMoveKey + i;
    user().switchMode = 0;
    user().mindelay = 0;
    lockEngine();
    unlockEngine(true, true);
    settle();
  }
  ~ScorePlay() override {
    scorePlayState = {};
    lastScoreVoice = -1;
    scoreTempoReference = {};
    tempoMsPerBeat = 1000;
    playerTempoSet = false;
  }

  TavuPartition& score() { return *currentSolution->score; }

  SystemRecord& addSystem() {
    SystemRecord* system = insertSystemRecord(score().systems, score().order, nullptr, -1);
    score().order.count = score().systems.count();
    for (int i = 0; i < score().order.count; ++i) score().order.system[i] = i;
    return *system;
  }
  static void addEvent(SystemRecord& system, int start, int duration, int pitch, int track = 0) {
    ScoreEvent* event = insertScoreEvent(system.events, nullptr, -1, start, duration);
    event->params.track = {track, track};
    event->chord.listenote.insert(nullptr, -1)->pitch = pitch;
  }

  // A fresh score of one 4/4 system holding these events, loaded.
  struct Event {
    int start, duration;
    std::vector<int> pitches;
    int track = 0;
  };
  void loadScore(const std::vector<Event>& events) {
    lockEngine();
    currentSolution->score = clonePartition(nullptr);
    SystemRecord& system = ::addSystem();
    for (const Event& e : events) {
      ScoreEvent& event = ::addEvent(system, e.start, e.duration, {}, e.track);
      for (int pitch : e.pitches) event.chord.listenote.insert(nullptr, -1)->pitch = pitch;
    }
    unlockEngine(true, true);
  }
  static void reload() {
    lockEngine();
    unlockEngine(true, true);
  }

  ScorePosition voiceAt(int voice) { return {score().voiceOrder[voice], score().voiceEvent[voice]}; }
  void putVoice(ScorePosition at) {
    placeScoreVoice(0, at);
    lastScoreVoice = 0;
  }

  // Presses and releases a key; the pitches of the note-ons it sent.
  std::vector<int> pressAndRelease(int key) {
    std::vector<MidiMsg> sent = play({makeMidiMsg(0x90, key, 100), makeMidiMsg(0x80, key, 0)});
    std::vector<int> pitches;
    for (MidiMsg msg : sent)
      if (isNoteOnMsg(msg)) pitches.push_back(midiMsgData1(msg));
    return pitches;
  }

  // What the outputs were sent since the test began, kept across the
  // clears of `play`, and the keys it leaves sounding.
  std::vector<std::string> stillSounding() {
    keepHeard();
    return soundingNotes(heard);
  }
  void keepHeard() {
    std::vector<PortMessage> now = portMessages();
    heard.insert(heard.end(), now.begin(), now.end());
    loopback->clearSent();
  }
  // Plays the messages; the pitches of the note-ons they sent.
  std::vector<int> playHeard(const std::vector<MidiMsg>& messages) {
    keepHeard();
    for (MidiMsg msg : messages) {
      inject(msg);
      runEngine();
    }
    std::vector<int> pitches;
    for (MidiMsg msg : sentTo(0))
      if (isNoteOnMsg(msg)) pitches.push_back(midiMsgData1(msg));
    keepHeard();
    return pitches;
  }
  std::vector<PortMessage> heard;

  // The window messages about the voices, as "code a,b".
  static std::vector<std::string> voiceMessages() {
    std::vector<std::string> found;
    for (const GuiMessage& m : drainGuiMessages())
      if (m.code >= GUI_VOICE_PLAYING && m.code <= GUI_SCORE_RESYNC)
        found.push_back(std::to_string(m.code) + " " + std::to_string(m.a) + "," + std::to_string(m.b));
    return found;
  }
  static std::string message(int code, ScorePosition at) {
    return std::to_string(code) + " " + std::to_string(at.orderIndex) + "," + std::to_string(at.eventIndex);
  }
};

TEST_F(ScorePlay, EachPressPlaysTheNextGroupAndWaitsAtTheOneAfter) {
  struct Step {
    std::vector<int> pitches;
    ScorePosition from, to;
  };
  const Step steps[] = {
      {{60}, {0, 0}, {0, 1}},
      {{62}, {0, 1}, {0, 2}},
      {{64, 67}, {0, 2}, {0, 4}},
      {{65}, {0, 4}, {0, 5}},
      {{69}, {0, 5}, {0, 6}},
      {{71}, {0, 6}, {1, 0}},
      {{72}, {1, 0}, {1, 1}},
      {{74}, {1, 1}, {1, 2}},
      {{76}, {1, 2}, {2, 0}},
      // At the end marker a press plays nothing and says so.
      {{}, {2, 0}, {2, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "press at " << step.from);
    ASSERT_EQ(voiceAt(0), step.from);
    EXPECT_EQ(pressAndRelease(kVoiceKey), step.pitches);
    EXPECT_EQ(voiceAt(0), step.to);
    EXPECT_EQ(voiceMessages(),
              (std::vector<std::string>{message(GUI_VOICE_PLAYING, step.from), message(GUI_VOICE_NEXT, step.to)}));
    EXPECT_EQ(sounding(), std::vector<std::string>{}) << "the key's release ends its group";
  }
}

TEST_F(ScorePlay, AGroupIsCutAtTheEndOfItsSystem) {
  // The first group of system 1 numbered as the last of system 0, as if
  // one group crossed the boundary.
  score().systems.at(1)->events.at(0)->nrIndex = score().systems.at(0)->events.at(6)->nrIndex;
  putVoice({0, 6});
  score().voiceNewSystem[0] = 0;
  EXPECT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{71});
  EXPECT_EQ(voiceAt(0), (ScorePosition{1, 0}));
  EXPECT_EQ(score().voiceNewSystem[0], 1) << "the next press applies the new system's tuning";
}

TEST_F(ScorePlay, KeysDriveTheirVoicesOrTakeTurns) {
  const std::string notSet = "All Note Off";
  const std::string inactive = "Joue partition - voie 0 - : Inactif (cf. option \"Mode alterne\")";
  struct Press {
    int key;
    std::vector<int> pitches;
    std::string status;
  };
  struct Case {
    const char* what;
    int switchMode;
    bool secondVoice;
    std::vector<Press> presses;
  } cases[] = {
      {"an inactive voice's key drives the active voice before it", 0, false, {{kSecondVoiceKey, {60}, notSet}}},
      {"each key its own voice", 0, true, {{kSecondVoiceKey, {48}, notSet}, {kVoiceKey, {60}, notSet}}},
      {"alternate keys of one voice take turns",
       1,
       false,
       {{kVoiceKey, {60}, notSet}, {kVoiceKey, {}, inactive}, {kSecondVoiceKey, {62}, notSet}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user().switchMode = static_cast<std::uint8_t>(c.switchMode);
    score().voice[1] = c.secondVoice ? 1 : -1;
    if (c.secondVoice) addEvent(*score().systems.at(0), 0, 960, 48, 1);
    lockEngine();
    unlockEngine(true, true);
    for (const Press& press : c.presses) {
      setStatusMessage(StatusText::allNoteOff);
      EXPECT_EQ(pressAndRelease(press.key), press.pitches) << "key " << press.key;
      EXPECT_EQ(statusMessage(), press.status) << "key " << press.key;
    }
  }
}

TEST_F(ScorePlay, WithNoVoiceToPlayAVoiceKeyPlaysAsAKey) {
  for (int track = 0; track < 16; ++track) score().voice[track] = -1;
  reload();
  ASSERT_EQ(score().activeVoiceCount, 0);
  EXPECT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{kVoiceKey}) << "direct play";
  score().voice[0] = 0;
  reload();
  EXPECT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{60}) << "the score again";
}

TEST_F(ScorePlay, APressTooSoonAfterTheLastStopIsABounce) {
  const std::string bounce = "Joue partition - voie 0 - : Parasite (cf. option \"Antiparasite\")";
  // The voice stops at the clock time `stopAt`, expecting its next group
  // 500 ms later; with mindelay 64 a press within 251 ms is a bounce.
  struct Case {
    platform::TimeMs stopAt;
    int after;
    bool plays;
  } cases[] = {
      {1000, 200, false},       {1000, 250, false},      {1000, 251, true},
      {1000, 300, true},        {0, 200, false},          // a stop at time 0 still counts
      {0xFFFFFF9C, 200, false}, {0xFFFFFF9C, 300, true},  // across the clock's wrap
  };
  user().mindelay = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stop at " << c.stopAt << ", press " << c.after << " ms later");
    scorePlayState = {};
    putVoice({0, 0});
    fake->advance(c.stopAt - fake->now());
    ASSERT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{60});
    scorePlayState.voices[0].expectedDelay = 500;
    fake->advance(static_cast<std::uint32_t>(c.after));
    setStatusMessage(StatusText::allNoteOff);
    EXPECT_EQ(pressAndRelease(kVoiceKey), c.plays ? std::vector<int>{62} : std::vector<int>{});
    EXPECT_EQ(statusMessage(), c.plays ? "All Note Off" : bounce);
  }
}

TEST_F(ScorePlay, ThePlayersPaceSetsTheTempoAndTheDelayToTheNextGroup) {
  for (int pace : {400, 600}) {
    SCOPED_TRACE(pace);
    putVoice({0, 0});
    scoreTempoReference = {};
    // Three quarters, one press a beat: the second anchors the tempo, the
    // third measures it; the next group is one beat on.
    for (int press = 0; press < 3; ++press) {
      if (press > 0) fake->advance(static_cast<std::uint32_t>(pace));
      pressAndRelease(kVoiceKey);
    }
    EXPECT_EQ(tempoMsPerBeat, pace);
    EXPECT_EQ(scorePlayState.voices[0].expectedDelay, pace);
    EXPECT_TRUE(playerTempoSet);
  }
}

TEST_F(ScorePlay, EachCommandMovesTheVoiceAndSilencesTheScore) {
  // Notes that outlast their key: only the score's own release ends them.
  user().noteononly = 1;
  lockEngine();
  unlockEngine(true, true);
  struct Case {
    const char* what;
    Move move;
    ScorePosition from, to;
  } cases[] = {
      {"next measure", nextMeasure, {0, 1}, {0, 5}},
      {"next measure from a system's last", nextMeasure, {0, 6}, {1, 0}},
      {"next measure from the score's last", nextMeasure, {1, 2}, {2, 0}},
      {"previous measure inside a measure", previousMeasure, {0, 6}, {0, 5}},
      {"previous measure from a measure's first", previousMeasure, {0, 5}, {0, 0}},
      {"previous measure from a system's first", previousMeasure, {1, 0}, {0, 5}},
      {"next system", nextSystem, {0, 2}, {1, 0}},
      {"next system from the last", nextSystem, {1, 1}, {2, 0}},
      {"previous system inside a system", previousSystem, {1, 1}, {1, 0}},
      {"previous system from a system's first", previousSystem, {1, 0}, {0, 0}},
      {"next event past a group of two", nextEvent, {0, 2}, {0, 4}},
      {"next event from a system's last", nextEvent, {0, 6}, {1, 0}},
      {"previous event onto a group of two", previousEvent, {0, 4}, {0, 2}},
      {"previous event", previousEvent, {0, 5}, {0, 4}},
      {"end", toEnd, {0, 1}, {2, 0}},
      {"resync from inside a group", resync, {0, 3}, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putVoice({0, 0});
    const std::vector<int> played = pressAndRelease(kVoiceKey);
    ASSERT_FALSE(sounding().empty()) << "the group outlasts its key";
    putVoice(c.from);
    drainGuiMessages();
    const int key = kFirstMoveKey + c.move;
    std::vector<MidiMsg> sent = play({makeMidiMsg(0x90, key, 100), makeMidiMsg(0x80, key, 0)});
    EXPECT_EQ(voiceAt(0), c.to);
    std::vector<int> released;
    int allNotesOff = 0;
    for (MidiMsg msg : sent) {
      if (isNoteOffMsg(msg)) released.push_back(midiNotePitch(msg));
      allNotesOff += midiMsgStatus(msg) >> 4 == 0xB && midiMsgData1(msg) == 123;
    }
    EXPECT_EQ(released, played) << "the score's notes are released";
    EXPECT_EQ(allNotesOff, 16) << "then all notes off on every channel";
    std::vector<std::string> shown = voiceMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), message(GUI_VOICE_MOVED, c.to));
    if (c.move == resync) {
      EXPECT_EQ(shown.back(), message(GUI_SCORE_RESYNC, {0, 0}));
    }
  }
}

TEST_F(ScorePlay, StartGoesBackToTheLastCommandThenToTheStart) {
  putVoice({0, 1});
  play({makeMidiMsg(0x90, kFirstMoveKey + nextMeasure, 100)});
  ASSERT_EQ(voiceAt(0), (ScorePosition{0, 5}));
  pressAndRelease(kVoiceKey);
  ASSERT_EQ(voiceAt(0), (ScorePosition{0, 6}));
  for (ScorePosition expected : {ScorePosition{0, 5}, ScorePosition{0, 0}}) {
    play({makeMidiMsg(0x90, kFirstMoveKey + toStart, 100), makeMidiMsg(0x80, kFirstMoveKey + toStart, 0)});
    EXPECT_EQ(voiceAt(0), expected);
  }
  // After a reload the first use goes to the start at once.
  putVoice({0, 1});
  play({makeMidiMsg(0x90, kFirstMoveKey + nextMeasure, 100)});
  lockEngine();
  unlockEngine(false, true);
  putVoice({0, 6});
  play({makeMidiMsg(0x90, kFirstMoveKey + toStart, 100)});
  EXPECT_EQ(voiceAt(0), (ScorePosition{0, 0}));
}

// Two systems in 1/64, each with a note at the start and one some fifty
// thousand measures on: a move reads each event a few times at most,
// however many measures it passes.
TEST_F(ScorePlay, AMoveReadsEachEventAFewTimesHoweverFarItGoes) {
  constexpr int kFar = 2'000'000;
  LogCapture log;  // the layout's "too many measures"
  currentSolution->score = clonePartition(nullptr);
  for (int s = 0; s < 2; ++s) {
    SystemRecord& system = addSystem();
    TempoRecord& tempo = system.tuning.tempo;
    tempo.actif = 1;
    tempo.numerateur[0] = 1;
    tempo.denominateur = 64;
    addEvent(system, 0, 40, 60);
    addEvent(system, kFar, 40, 62);
  }
  lockEngine();
  unlockEngine(true, true);
  int events = 0, far = -1;
  for (const SystemRecord* system : score().systems) events += system->events.count();
  const ScoreEventList& first = score().systems.at(0)->events;
  for (int i = 0; i < first.count(); ++i)
    if (first.at(i)->start == kFar) far = i;
  ASSERT_GE(far, 0);
  ASSERT_GT(first.at(far)->nrMesure, 10'000);

  struct Case {
    const char* what;
    Move move;
    ScorePosition from, to;
  } cases[] = {
      {"previous measure back to the first", previousMeasure, {1, far}, {1, 0}},
      {"previous measure into the system before", previousMeasure, {1, 0}, {0, far}},
      {"next measure on to the far one", nextMeasure, {0, 0}, {0, far}},
      {"next measure from the far one", nextMeasure, {0, far}, {1, 0}},
      {"previous event", previousEvent, {1, far}, {1, 0}},
      {"next event", nextEvent, {1, 0}, {1, far}},
      {"previous system", previousSystem, {1, far}, {1, 0}},
      {"next system", nextSystem, {0, far}, {1, 0}},
      {"resync", resync, {0, 1}, {0, far}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putVoice(c.from);
    const std::uint64_t before = scoreMoveEventReads;
    play({makeMidiMsg(0x90, kFirstMoveKey + c.move, 100), makeMidiMsg(0x80, kFirstMoveKey + c.move, 0)});
    EXPECT_EQ(voiceAt(0), c.to);
    EXPECT_LE(scoreMoveEventReads - before, 3u * static_cast<unsigned>(events)) << "of " << events << " events";
  }
}

TEST_F(ScorePlay, AnEditKeepsTheVoiceOnAGroupItCanPlay) {
  struct Case {
    const char* what;
    ScorePosition at;
    void (*edit)(TavuPartition&);
    ScorePosition aligned;
    std::vector<int> next;
  } cases[] = {
      {"the events under the voice removed: back to the start",
       {1, 2},
       [](TavuPartition& s) {
         removeScoreEvent(s.systems.at(1)->events, 2);
         removeScoreEvent(s.systems.at(1)->events, 1);
       },
       {0, 0},
       {60}},
      {"an event added beside the first shifts the voice off its group's head",
       {0, 1},
       [](TavuPartition& s) { addEvent(*s.systems.at(0), 0, 960, 48); },
       {0, 2},
       {62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putVoice(c.at);
    lockEngine();
    c.edit(score());
    unlockEngine(true, false);
    EXPECT_EQ(voiceAt(0), c.aligned);
    EXPECT_EQ(pressAndRelease(kVoiceKey), c.next);
  }
}

// The score window reads the voices holding only scoreMutex while the
// engine thread plays and moves them and the GUI thread runs commands.
TEST_F(ScorePlay, TheWindowNeverReadsHalfAMove) {
  tavuThread events;
  ASSERT_TRUE(events.run());
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread window([&] {
    while (!done) {
      drainGuiMessages();
      std::lock_guard lock(scoreMutex);
      const TavuPartition& s = *currentSolution->score;
      int order = s.voiceOrder[0], event = s.voiceEvent[0];
      if (order < 0 || order >= s.order.count || event < 0 ||
          event >= s.systems.at(s.order.system[order])->events.count())
        ++torn;
    }
  });
  std::thread gui([&] {
    for (int i = 0; i < 200; ++i) {
      lockEngine();
      i % 3 == 0 ? scorePreviousSystem() : scoreNextEvent();
      unlockEngine(false, false);
    }
  });
  for (int i = 0; i < 400; ++i) {
    inject(makeMidiMsg(0x90, i % 7 == 0 ? kFirstMoveKey + nextMeasure : kVoiceKey, 100));
    inject(makeMidiMsg(0x80, kVoiceKey, 0));
  }
  gui.join();
  while (midiInRing.pendingEntries() > 0) std::this_thread::yield();
  events.stop();
  done = true;
  window.join();
  EXPECT_EQ(torn, 0);
}

// Overlays load, as the GUI thread loads them, while the engine thread
// plays the score from the keyboard: under ThreadSanitizer nothing a load
// reads or moves races with what the play writes into the score (voice
// positions, chords' held notes). The score keeps its own systems.
TEST_F(ScorePlay, TheVoicesPlayOnWhileOverlaysLoadOverTheScore) {
  TempFolder folder;
  const std::string overlay = folder.file("overlay.tvp");
  std::ofstream(overlay) << R"(<?xml version="1.0"?><sorvalinte version="2" include="1">)"
                         << R"(<score voice0="0" display0="0"><name>o</name></score></sorvalinte>)";
  const SystemRecord* first = score().systems.at(0);
  loopback->clearSent();
  tavuThread events;
  ASSERT_TRUE(events.run());
  for (int load = 0; load < 30; ++load) {
    for (int press = 0; press < 10; ++press) {
      inject(makeMidiMsg(0x90, kVoiceKey, 100));
      inject(makeMidiMsg(0x80, kVoiceKey, 0));
    }
    ASSERT_TRUE(loadScoreLocked(overlay));
  }
  while (midiInRing.pendingEntries() > 0) std::this_thread::yield();
  events.stop();
  EXPECT_EQ(score().name, "o");
  EXPECT_EQ(score().systems.at(0), first);
  EXPECT_FALSE(sentTo(0).empty()) << "the score was played";
}

TEST_F(ScorePlay, TheFirstPressPlaysAWholeGroupWhateverComesBeforeIt) {
  // Voice 0's groups are {64, 67} then {65}, after something of no group
  // of its own at the start of the score.
  struct Case {
    const char* what;
    std::vector<Event> before;
    int otherVoiceTrack;  // a track played by voice 1, -1 none
  } cases[] = {
      {"a rest of its own", {{0, 960, {}}}, -1},
      {"an event on a track no voice plays", {{0, 960, {48}, 5}}, -1},
      {"another voice's earlier groups", {{0, 480, {48}, 1}, {480, 480, {50}, 1}}, 1},
  };
  for (const Case& c : cases) {
    std::vector<Event> events = c.before;
    events.insert(events.end(), {{960, 960, {64}}, {960, 960, {67}}, {1920, 960, {65}}});
    const ScorePosition head{0, static_cast<int>(c.before.size())};
    for (bool placed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (placed ? ", the voice placed at the start" : ", after a load"));
      loadScore(events);
      if (c.otherVoiceTrack >= 0) {
        score().voice[c.otherVoiceTrack] = 1;
        reload();
      }
      if (placed)
        putVoice({0, 0});
      else
        EXPECT_EQ(voiceAt(0), head) << "a load puts the voice on its first group";
      EXPECT_EQ(pressAndRelease(kVoiceKey), (std::vector<int>{64, 67}));
      EXPECT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{65});
    }
  }
}

TEST_F(ScorePlay, ATrackUnmutedSinceTheCompileWaitsForTheRecompile) {
  // Track 1 belongs to voice 0 but is muted when the score is compiled,
  // then unmuted live, as a slider processor on controller 7 does.
  user().trackVolume[1] = 1;
  loadScore({{0, 960, {60}}, {960, 960, {62}, 1}, {1920, 960, {64}, 1}, {2880, 960, {65}}});
  score().voice[1] = 0;
  reload();
  user().trackVolume[1] = 64;
  for (const std::vector<int>& group : {std::vector<int>{60}, std::vector<int>{65}, std::vector<int>{}}) {
    EXPECT_EQ(playHeard({makeMidiMsg(0x90, kVoiceKey, 100), makeMidiMsg(0x80, kVoiceKey, 0)}), group);
    step(5000);
    EXPECT_EQ(stillSounding(), std::vector<std::string>{}) << "the key's release ends every note";
  }
  EXPECT_EQ(pendingNoteTable.used(), 0);
  reload();
  for (int pitch : {60, 62, 64, 65}) EXPECT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{pitch});
}

TEST_F(ScorePlay, NotesNoKeyCanEndGoWithThePosition) {
  struct Case {
    const char* what;
    int voiceKey;  // the selecteur's pitch code
    std::vector<MidiMsg> press;
    std::vector<Event> events;
  } cases[] = {
      // A programme change has no release: its groups end as the voice
      // moves on.
      {"a programme change plays the voice",
       kProgramPitchBase + 5,
       {makeMidiMsg(0xC0, 5, 0)},
       {{0, 960, {60}}, {960, 960, {62}}, {1920, 960, {64}}}},
      // In 6/8 a tick-long event has no unit tick of length: beside a
      // longer one its notes are not tied to the key and stop at once.
      {"a group member of no length in unit ticks",
       kVoiceKey,
       {makeMidiMsg(0x90, kVoiceKey, 100), makeMidiMsg(0x80, kVoiceKey, 0)},
       {{0, 2, {60}}, {0, 1, {61}}, {960, 960, {62}}, {1920, 960, {64}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user().voice[0].note.pitch = c.voiceKey;
    loadScore(c.events);
    setSignature(score().systems.at(0)->tuning.tempo, 6, 8);
    reload();
    std::vector<int> before;  // the pitches of the earlier groups
    for (int press = 0; press < 3; ++press) {
      std::vector<int> played = playHeard(c.press);
      step(5000);
      for (const std::string& note : stillSounding())
        for (int pitch : before)
          EXPECT_FALSE(note.ends_with(" pitch " + std::to_string(pitch))) << note << " after press " << press;
      before.insert(before.end(), played.begin(), played.end());
    }
    lockEngine();
    scoreGoToStart();
    unlockEngine(false, false);
    EXPECT_EQ(pendingNoteTable.used(), 0) << "nothing waits for a key that never comes back";
  }
}

// A length near the end of an int would stop its note weeks later, where
// nothing the player does reaches the note-off.
TEST_F(ScorePlay, ANoteLongerThanAnyPerformanceEndsLikeTheOthers) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const std::vector<MidiMsg> voiceKey = {makeMidiMsg(0x90, kVoiceKey, 100), makeMidiMsg(0x80, kVoiceKey, 0)};
  const std::vector<MidiMsg> move = {makeMidiMsg(0x90, kFirstMoveKey + nextEvent, 100),
                                     makeMidiMsg(0x80, kFirstMoveKey + nextEvent, 0)};
  const std::vector<Event> besideHead = {{0, 960, {60}}, {0, kMax, {62}}, {960, 960, {64}}};
  // A group holds 64 members at most, shortest first: the 65th at the same
  // tick heads the next group, which starts where the long notes do.
  std::vector<Event> fullGroup = {{0, 960, {60}}, {0, kMax - 64, {62}}};
  for (int pitch = 65; fullGroup.size() < 64; ++pitch) fullGroup.push_back({0, kMax - 128 + pitch, {pitch}});
  fullGroup.push_back({0, kMax, {40}});
  fullGroup.push_back({960, 960, {64}});
  struct Case {
    const char* what;
    std::vector<Event> events;
    bool synchronous;            // the user's synchronous play
    std::vector<MidiMsg> ender;  // after the key's release; none: the release ends it
  } cases[] = {
      {"beside a shorter head, at the next group", besideHead, false, voiceKey},
      {"beside a shorter head, at its key's release in synchronous play", besideHead, true, {}},
      {"overlapping the next group", {{0, kMax, {62}}, {960, 960, {64}}}, false, voiceKey},
      {"in the last group of its system, at a move", {{0, 960, {60}}, {0, kMax, {62}}}, false, move},
      {"beside a shorter head, at a move", besideHead, false, move},
      {"in a full group, at the group after the next one, which starts with it",
       fullGroup,
       false,
       {voiceKey[0], voiceKey[1], voiceKey[0], voiceKey[1]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    user().offoff = c.synchronous;
    loadScore(c.events);
    heard.clear();
    playHeard(voiceKey);
    step(5000);
    if (!c.ender.empty()) {
      ASSERT_THAT(stillSounding(), testing::Contains(testing::EndsWith(" pitch 62"))) << "it outlasts its key";
      playHeard(c.ender);
      step(5000);
    }
    EXPECT_THAT(stillSounding(), testing::Not(testing::Contains(testing::EndsWith(" pitch 62"))));
    EXPECT_EQ(delayedSendTable.waiting(), 0) << "no note-off left waiting";
    EXPECT_EQ(pendingNoteTable.used(), 0);
  }
}

TEST_F(ScorePlay, AResyncReleasesTheHeldNotesOnlyWhenAVoiceMoves) {
  struct Case {
    const char* what;
    void (*resync)(TavuPartition&);
    bool released;
  } cases[] = {
      // What the status bar does when a track's audibility changes.
      {"a recompile that leaves the voice where it was",
       [](TavuPartition&) {
         lockEngine();
         unlockEngine(true, false);
       },
       false},
      {"the resync trigger with the voice on its group",
       [](TavuPartition&) {
         lockEngine();
         resyncScoreVoices();
         unlockEngine(false, false);
       },
       false},
      // The score window moves the voices itself, then asks for the resync.
      {"the window's move to another system",
       [](TavuPartition& s) {
         lockEngine();
         s.voiceOrder[0] = 1;
         s.voiceEvent[0] = 0;
         unlockEngine(false, false);
       },
       true},
      {"an edit that removes the voice's event",
       [](TavuPartition& s) {
         lockEngine();
         removeScoreEvent(s.systems.at(0)->events, 1);
         unlockEngine(true, false);
       },
       true},
      // The voice stays on the event it stood on (the edits build on each
      // other).
      {"an edit that renumbers the voice's event",
       [](TavuPartition& s) {
         lockEngine();
         addEvent(*s.systems.at(0), 0, 960, 48);
         unlockEngine(true, false);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    putVoice({0, 0});
    heard.clear();
    ASSERT_EQ(playHeard({makeMidiMsg(0x90, kVoiceKey, 100)}), std::vector<int>{60});
    c.resync(score());
    step(5000);
    EXPECT_EQ(stillSounding().empty(), c.released);
    playHeard({makeMidiMsg(0x80, kVoiceKey, 0)});
    EXPECT_EQ(stillSounding(), std::vector<std::string>{}) << "the key's release ends the rest";
  }
}

TEST_F(ScorePlay, TheTuningsAndTheKeyOfEachSystemComeWithItsFirstPress) {
  // Each tuning changes a programme: the score's to 7, the systems' to 10
  // and 11.
  auto programme = [](Tuning& tuning, int number) {
    ProgrammeRecord* record = tuning.listechantuning.programme.insert(nullptr, -1);
    record->chan = 5;
    record->prog = number;
    record->equalizer = -1;
  };
  programme(score().tuning, 7);
  programme(score().systems.at(0)->tuning, 10);
  programme(score().systems.at(1)->tuning, 11);
  score().systems.at(1)->key = 2;  // D major: two sharps
  reload();
  struct Case {
    ScorePosition at;
    std::vector<int> programmes;
    int keyOffset;
  } cases[] = {
      {{0, 0}, {7, 10}, 0},  // the score's tuning first, at the first entry only
      {{1, 0}, {11}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first press at " << c.at);
    putVoice(c.at);
    score().voiceNewSystem[0] = 1;
    user().keyOffset = -7;
    std::vector<int> programmes;
    for (MidiMsg msg : play({makeMidiMsg(0x90, kVoiceKey, 100), makeMidiMsg(0x80, kVoiceKey, 0)}))
      if (midiMsgCommand(midiMsgStatus(msg)) == 0xC) programmes.push_back(midiMsgData1(msg));
    EXPECT_EQ(programmes, c.programmes);
    EXPECT_EQ(user().keyOffset, c.keyOffset) << "the system's key transposes what the translator plays";
  }
}

TEST_F(ScorePlay, AGroupHeadShowsItsPlaceWhenItsKeyIsReleased) {
  putVoice({0, 2});  // the group of 64 and 67
  play({makeMidiMsg(0x90, kVoiceKey, 100)});
  drainGuiMessages();
  play({makeMidiMsg(0x80, kVoiceKey, 0)});
  std::vector<std::string> markers;
  for (const GuiMessage& m : drainGuiMessages())
    if (m.code == GUI_MIDI_OUT && m.b <= -2) markers.push_back(message(m.code, {m.a, -2 - m.b}));
  EXPECT_EQ(markers, std::vector<std::string>{message(GUI_MIDI_OUT, {0, 2})}) << "the head's, not the member's";
}

TEST_F(ScorePlay, TheTempoOfASystemsLastGroupIsNotMeasuredAcrossTheBoundary) {
  // One beat a press at 500 ms, then the last group of system 0 two beats
  // after the one before, pressed as late as a pace of 1000 ms would be.
  putVoice({0, 0});
  const int waits[] = {0, 500, 500, 500, 500, 2000};
  for (int wait : waits) {
    fake->advance(static_cast<std::uint32_t>(wait));
    pressAndRelease(kVoiceKey);
  }
  ASSERT_EQ(voiceAt(0), (ScorePosition{1, 0}));
  EXPECT_EQ(tempoMsPerBeat, 500) << "the group that leaves the system measures nothing";
}

TEST_F(ScorePlay, ACommandReArmsBothKeysOfAnAlternateVoice) {
  user().switchMode = 1;
  ASSERT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{60});
  play({makeMidiMsg(0x90, kFirstMoveKey + previousEvent, 100), makeMidiMsg(0x80, kFirstMoveKey + previousEvent, 0)});
  ASSERT_EQ(voiceAt(0), (ScorePosition{0, 0}));
  EXPECT_EQ(pressAndRelease(kVoiceKey), std::vector<int>{60}) << "the same key plays again after a move";
}

TEST_F(ScorePlay, AClickMovesTheVoicesOntoAGroupTheyCanPlay) {
  struct Case {
    ScorePosition clicked, aligned;
  } cases[] = {{{0, 3}, {0, 4}}, {{0, 2}, {0, 2}}, {{1, 1}, {1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.clicked);
    putVoice({0, 0});
    lockEngine();
    moveScoreVoicesTo(c.clicked.orderIndex, c.clicked.eventIndex);
    unlockEngine(false, false);
    EXPECT_EQ(voiceAt(0), c.aligned);
  }
}

TEST_F(ScorePlay, ExtremeValuesOfTheDocumentsPlayWithinBounds) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* what;
    std::vector<Event> events;
    void (*spoil)(TavuPartition&, TavuUtilisateur&);
    std::vector<std::vector<int>> groups;
  } cases[] = {
      {"an event ending past 2^31 ticks", {{kMax - 100, 960, {60}}}, nullptr, {{60}}},
      // The longer one is not the head: its notes wait for a next group.
      {"a 2^31-1 tick event beside a shorter one", {{0, 960, {60}}, {0, kMax, {62}}}, nullptr, {{60, 62}}},
      {"a note's velocity factor, randomness and start",
       {{0, 960, {60}}},
       [](TavuPartition& s, TavuUtilisateur& u) {
         NoteRecord& note = *s.systems.at(0)->events.at(0)->chord.listenote.at(0);
         note.params.vol.own = kMax;
         note.params.randomvol.own = kMax;
         note.params.randomdelay.own = kMax;
         note.start = kMax;
         u.zeroalea = 0;
         u.compenschord = kMax;
       },
       {{60}}},
      {"a note's pitch and the transposition",
       {{0, 960, {60}}, {960, 960, {62}}},
       [](TavuPartition& s, TavuUtilisateur& u) {
         s.systems.at(0)->events.at(0)->chord.listenote.at(0)->pitch = kMax;
         u.transpose = kMax;
       },
       {{}, {}}},
      {"a velocity curve of extreme points",
       {{0, 960, {60}}},
       [](TavuPartition&, TavuUtilisateur& u) {
         SliderRecord* curve = u.curves.insert(nullptr, -1);
         for (int i = 0; i < 9; ++i) {
           curve->x[i] = i == 0 ? -kMax : kMax;
           curve->y[i] = i % 2 ? kMax : -kMax;
         }
         u.compressor = 0;
       },
       {{60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadScore(c.events);
    if (c.spoil) {
      lockEngine();
      c.spoil(score(), user());
      unlockEngine(true, true);
    }
    heard.clear();
    for (const std::vector<int>& group : c.groups) {
      std::vector<int> played = playHeard({makeMidiMsg(0x90, kVoiceKey, 100), makeMidiMsg(0x80, kVoiceKey, 0)});
      std::sort(played.begin(), played.end());
      EXPECT_EQ(played, group);
    }
    step(5000);
    keepHeard();
    EXPECT_EQ(malformedMessages(heard), std::vector<std::string>{});
    for (const PortMessage& m : heard) {
      if (isNoteOnMsg(platform::midi::packShortMessage(m.bytes.data(), m.bytes.size()))) {
        EXPECT_GE(m.bytes[2], 1);
      }
    }
    user().zeroalea = 1;
    user().compenschord = 0;
    user().transpose = 0;
    user().compressor = -1;
  }
}

}  // namespace

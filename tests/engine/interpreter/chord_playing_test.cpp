/*
 * Checks how chords start and stop, how key marks are drawn, and how a tuning changes the keyboard
 * picture, programmes, port mutes, tempo and background playback. The tests build records in
 * memory, call the engine functions directly, then read the messages sent to port 0, the GUI
 * messages or the engine's globals. Time comes from a fake clock that moves when a test advances
 * it, so delays can be compared exactly. Tempo, key marks and the score's tempo reference are
 * shared state, so tests set what they depend on before the call.
 */
#include "engine/interpreter/chord_playing.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/interpreter/key_marks.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/key_mark_table.h"
#include "tests/support/midi_input_fixture.h"

namespace {
class ChordPlaying : public MidiInputTest {
 protected:
  // zeroalea at 1 keeps random variation out of the velocities and start times. With
  // playerTempoSet false, tunings may still change the tempo.
  ChordPlaying() {
    user().zeroalea = 1;
    tempoMsPerBeat = 600;
    playerTempoSet = false;
  }
  // Notes are appended in the order given, so at(i) is the i-th pitch. Fields left at their
  // defaults make a note that sounds at once and ends with its trigger key.
  static ChordRecord chordOf(std::initializer_list<int> pitches) {
    ChordRecord chord;
    for (int pitch : pitches) chord.listenote.insert(nullptr, -1)->pitch = pitch;
    return chord;
  }
  // A score event on which the player's tempo is measured, in 4/4 (a beat
  // of 24) at `start` ticks, on `beat` and `tick` within it.
  static ScoreEvent tempoPoint(int start, int beat, int tick, int system = 0) {
    ScoreEvent e;
    e.start = start;
    e.nrUnite = beat;
    e.nrTick = tick;
    e.nrSysteme = system;
    e.tempoPoint = 1;
    e.chord.tuning.tempo.actif = 1;
    analyseMeasure(e.chord.tuning.tempo);
    return e;
  }
  std::vector<std::pair<platform::TimeMs, MidiMsg>> timeline() {
    std::vector<std::pair<platform::TimeMs, MidiMsg>> events;
    for (const Sent& s : sent()) events.emplace_back(s.time - start(), s.msg);
    return events;
  }
};
}  // namespace

// Four notes under one key at full compensation share the velocity: 100 / 4 = 25. At 0 the 100
// passes unchanged.
TEST_F(ChordPlaying, CompensationScalesTheVelocityByKeysPerNote) {
  struct Case {
    int compensation, expected;
  } cases[] = {{0, 100}, {128, 25}};
  for (const Case& c : cases) {
    user().compenschord = c.compensation;
    ChordRecord chord = chordOf({60, 64, 67, 70});
    loopback->clearSent();
    playChord(&chord, 4, 48, 100, 0, 1, 0, 0, -1, -1);
    auto sounded = sentTo(0);
    ASSERT_EQ(sounded.size(), 4u);
    for (MidiMsg m : sounded) EXPECT_EQ(midiMsgData2(m), c.expected) << c.compensation;
    // Releasing trigger 48 ends the notes of this case, so that none is still pending when the
    // next chord uses the same trigger.
    releasePendingNotes(1, 48, 64, 0, 0, 0);
  }
}

// At 960 ticks a beat and 600 ms a beat, the start of 480 ticks falls 480 * 600 / 960 = 300 ms
// after the strike. The end is a length counted from that start, not a position: 960 ticks add 600
// ms, which puts the note-off at 900 ms. It carries the strike's velocity, as no key release is
// involved.
TEST_F(ChordPlaying, StartAndEndFollowTheTempo) {
  ChordRecord chord = chordOf({60});
  chord.listenote.at(0)->start = 480;
  chord.listenote.at(0)->end = 960;
  platform::TimeMs t0 = fake->now();
  playChord(&chord, 1, 48, 100, 0, 1, 0, 0, -1, -1);
  run(1000);
  std::vector<Sent> expected = {{0, t0 + 300, makeMidiMsg(0x90, 60, 100)}, {0, t0 + 900, makeMidiMsg(0x80, 60, 100)}};
  EXPECT_EQ(sent(), expected);
  EXPECT_FALSE(releasePendingNotes(1, 48, 64, 0, 0, 0)) << "a timed note is not tied to its key";
}

TEST_F(ChordPlaying, NotesLastWithTheirKeyOrUntilTheChordStops) {
  ChordRecord chord = chordOf({60, 64});
  // An end of -1 ties the second note to the chord, so releasing key 48 stops pitch 60 alone and
  // leaves 64 sounding until stopChord.
  chord.listenote.at(1)->end = -1;
  playChord(&chord, 2, 48, 100, 0, 1, 0, 0, -1, -1);
  EXPECT_EQ(chord.playing, 1);
  EXPECT_EQ(chord.listenote.at(1)->heldPitch, 64);
  EXPECT_TRUE(releasePendingNotes(1, 48, 64, 0, 0, 0));
  EXPECT_EQ(sentTo(0).back(), makeMidiMsg(0x80, 60, 64));
  // The channel is read while the note is still held, since the mark has to be looked up under it
  // after the stop.
  const int held = chord.listenote.at(1)->heldChannel;
  keyMarkTable.set(KeyMarkTable::unmarked, held, 64, 0x14);
  // Emptying the queue here means that the key mark message found below comes from stopChord.
  drainGuiMessages();
  stopChord(&chord);
  EXPECT_EQ(chord.playing, 0);
  EXPECT_EQ(sentTo(0).back(), makeMidiMsg(0x80, 64, 100));
  EXPECT_EQ(keyMarkTable.look(KeyMarkTable::unmarked, held, 64), 0) << "the held key's mark is cleared";
  auto shown = drainGuiMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().code, GUI_KEY_MARKS);
  loopback->clearSent();
  stopChord(&chord);
  EXPECT_TRUE(sentTo(0).empty()) << "a chord that is not playing is left alone";
}

// The chord note's page may change a held note while it sounds: what its
// chord stops is what sounds, not what the page says now.
TEST_F(ChordPlaying, AHeldNoteEditedWhileItSoundsStillStopsWithItsChord) {
  struct Case {
    const char* what;
    int end;
    int pitch;
  } cases[] = {
      {"given a length", 480, 60},
      {"moved", -1, 72},
      {"given a length and moved", 480, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetOutputPorts();
    loopback->clearSent();
    ChordRecord chord = chordOf({60});
    // The note starts as one held by its chord. The edits below then change the two fields that a
    // stop could wrongly go by: the end, which decides who stops the note, and the pitch, which
    // decides what note-off is sent.
    chord.listenote.at(0)->end = -1;
    playChord(&chord, 1, 48, 100, 0, 1, 0, 0, -1, -1);
    chord.listenote.at(0)->end = c.end;
    chord.listenote.at(0)->pitch = c.pitch;
    stopChord(&chord);
    EXPECT_EQ(sounding(), std::vector<std::string>{});
  }
}

// The chord remembers one held pitch and channel per note. If the second strike did not stop the
// first, it would overwrite them and the single stopChord at the end could silence just one of the
// two.
TEST_F(ChordPlaying, AChordPlayedAgainWhileItSoundsStopsFirst) {
  setChannelExtension(0, 1);  // the second strike would take another channel
  ChordRecord chord = chordOf({60});
  chord.listenote.at(0)->end = -1;
  playChord(&chord, 1, 48, 100, 0, 1, 0, 0, -1, -1);
  playChord(&chord, 1, 48, 100, 0, 1, 0, 0, -1, -1);
  stopChord(&chord);
  EXPECT_EQ(sounding(), std::vector<std::string>{});
}

TEST_F(ChordPlaying, NotesWhoseTriggerHasNoReleaseAreHeldByTheirChord) {
  // A trigger velocity of 0 (reset, All Note Off) or a programme change.
  for (auto [pitch, velocity] : {std::pair{0, 0}, std::pair{140, 0}, std::pair{140, 90}}) {
    ChordRecord chord = chordOf({60});
    loopback->clearSent();
    playChord(&chord, 1, pitch, velocity, 0, 1, 0, 0, -1, -1);
    // These triggers will send no key release, so the note must not wait for one. It goes to the
    // chord instead, although its end was left at the default, and stopChord sends the second
    // message, a note-off.
    EXPECT_FALSE(releasePendingNotes(1, pitch, 64, 0, 0, 0));
    ASSERT_EQ(sentTo(0).size(), 1u);
    stopChord(&chord);
    EXPECT_EQ(sentTo(0).size(), 2u);
    EXPECT_TRUE(isNoteOffMsg(sentTo(0).back()));
  }
}

// The user's transposition of 5 and the call's 3 add up: 60 becomes 68 and 0 becomes 8, while 120
// becomes 128, one past the highest MIDI pitch. Pitch 61 would fit, but its own volume of 1 makes
// it too quiet. A skipped note does not end the loop over the chord.
TEST_F(ChordPlaying, NotesOutOfRangeOrTooQuietAreSkippedAndTheRestPlays) {
  ChordRecord chord = chordOf({120, 60, 61, 0});
  chord.listenote.at(2)->params.vol.effective = 1;
  user().transpose = 5;
  playChord(&chord, 4, 48, 100, 0, 1, 3, 0, -1, -1);
  EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0x90, 68, 100), makeMidiMsg(0x90, 8, 100)}));
}

// A document may hold any pitch: transposed past the ends of an int it
// plays nothing, and the key beside it still plays.
TEST_F(ChordPlaying, APitchAtTheEndsOfAnIntIsSkippedWhateverTheTransposition) {
  for (int shift : {-5, 5}) {
    SCOPED_TRACE(shift);
    ChordRecord chord = chordOf({INT_MIN, INT_MAX, 60});
    // The same shift is given twice, as the user's transposition and as the call's own, so 60
    // sounds at 50 or 70. INT_MIN with -5 and INT_MAX with 5 are the sums that would overflow an
    // int.
    user().transpose = shift;
    loopback->clearSent();
    playChord(&chord, 3, 48, 100, 0, 1, shift, 0, -1, -1);
    EXPECT_EQ(sentTo(0), (std::vector<MidiMsg>{makeMidiMsg(0x90, 60 + 2 * shift, 100)}));
    releasePendingNotes(1, 48, 64, 0, 0, 0);
  }
}

TEST_F(ChordPlaying, KeyMarksCarryTheNotesLook) {
  Selecteur trigger;
  trigger.note.pitch = 61;
  trigger.note.colour = -1;  // with sign -1 too: the default sign 1 and colour 3
  NoteRecord invisible;
  invisible.pitch = 62;
  invisible.colour = 4;
  // The trigger holds its own note, 61, and a chord with 62, so one call to markSelecteurKeys has
  // to cover both.
  trigger.listechord.insert(nullptr, -1)->listenote.insert(&invisible, -1);
  // These two marks are set beforehand so that the calls below have something to clear: 60 through
  // a sign of -1, 63 through a mark being switched off.
  keyMarkTable.set(KeyMarkTable::marked, 2, 60, 0x14);
  keyMarkTable.set(KeyMarkTable::unmarked, 0, 63, 0x14);
  drainGuiMessages();
  markSelecteurKeys(trigger, true, 1, 0);
  postMonitorKeyMark(60, 2, -1, 1, true, true);
  postMonitorKeyMark(63, 0, 2, 1, false, false);
  auto shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 1u) << "one message for the marks written together";
  EXPECT_EQ(shown[0].code, GUI_KEY_MARKS);
  EXPECT_EQ(keyMarkTable.look(KeyMarkTable::marked, 0, 61), 0x14);
  EXPECT_EQ(keyMarkTable.look(KeyMarkTable::marked, 0, 62), 0) << "colour 4 draws nothing";
  EXPECT_EQ(keyMarkTable.look(KeyMarkTable::marked, 2, 60), 0) << "no sign, nothing drawn";
  EXPECT_EQ(keyMarkTable.look(KeyMarkTable::unmarked, 0, 63), 0);

  CellList cells;
  cells.insert(nullptr, -1)->selecteur.note.pitch = 60;
  SequenceList sequences;
  sequences.insert(nullptr, -1)->selecteur.note.pitch = 64;
  // With transposeselecteur on, a transposition of 3 moves the cell's trigger from 60 to 63. The
  // sequence's trigger stays at 64.
  user().transposeselecteur = 1;
  user().transpose = 3;
  markCellListKeys(cells, true);
  markSequenceListKeys(sequences, true);
  EXPECT_NE(keyMarkTable.look(KeyMarkTable::marked, 0, 63), 0) << "a cell's key moves with the transposition";
  EXPECT_EQ(keyMarkTable.look(KeyMarkTable::marked, 0, 60), 0);
  EXPECT_NE(keyMarkTable.look(KeyMarkTable::marked, 0, 64), 0) << "a sequence's key does not";
  drainGuiMessages();

  // A pedal or programme trigger, or a key transposed past the keyboard,
  // lights no key.
  for (int pitch : {kPedalPitchBase, kProgramPitchBase + 2, 128, -1}) postMonitorKeyMark(pitch, 0, 1, 1, true, true);
  EXPECT_TRUE(drainGuiMessages().empty());
}

TEST_F(ChordPlaying, TuningsApplyPictureProgrammesAndTempo) {
  Tuning tuning;
  tuning.keyboardText = "left hand";
  tuning.keyboardX = 4;
  tuning.volumetrack = 90;
  // The programme goes out as a change on channel 2 (0xC2) with number 5. Its equalizer of -1 is
  // written over the curve index 7 set below, so -1 is a value to store and not a request to leave
  // the index alone.
  ProgrammeRecord* programme = tuning.listechantuning.programme.insert(nullptr, -1);
  programme->chan = 2;
  programme->prog = 5;
  programme->equalizer = -1;
  tuning.tempo.actif = 1;
  tuning.tempo.min = 400;
  tuning.tempo.max = 600;
  equaliserCurveIndex[2] = 7;
  // 1000 ms is slower than the range of 400 to 600, so the tempo moves to the range's middle,
  // taken in beats a minute: 60000 / 400 = 150 and 60000 / 600 = 100 average 125, and 60000 / 125
  // = 480 ms. Averaging the milliseconds would give 500. A tempo already inside the range is kept.
  tempoMsPerBeat = 1000;
  applyTuning(&tuning, -1);
  EXPECT_EQ(keyboardPicture().text, "left hand");
  EXPECT_EQ(keyboardPicture().x, 4);
  EXPECT_EQ(user().maitre, 90);
  EXPECT_EQ(equaliserCurveIndex[2], -1);
  EXPECT_EQ(sentTo(0), std::vector<MidiMsg>{makeMidiMsg(0xC2, 5, 0)});
  EXPECT_EQ(tempoMsPerBeat, 480);
  tempoMsPerBeat = 300;  // faster than the range
  applyTuning(&tuning, -1);
  EXPECT_EQ(tempoMsPerBeat, 480);
  tempoMsPerBeat = 500;
  applyTuning(&tuning, -1);
  EXPECT_EQ(tempoMsPerBeat, 500);
  // No range, or one so slow its middle is 0 beats a minute: the tempo stays.
  for (auto [min, max] : {std::pair{-1, -1}, std::pair{70000, 80000}}) {
    tuning.tempo.min = min;
    tuning.tempo.max = max;
    tempoMsPerBeat = 2000;
    applyTuning(&tuning, -1);
    EXPECT_EQ(tempoMsPerBeat, 2000) << min;
  }
  // After a tap, tunings leave the tempo alone.
  tuning.tempo.min = 400;
  tuning.tempo.max = 600;
  // The 2000 ms left by the loop lies outside 400 to 600 and would become 480 if the flag were
  // ignored.
  playerTempoSet = true;
  applyTuning(&tuning, -1);
  EXPECT_EQ(tempoMsPerBeat, 2000);

  Tuning scoreTuning;
  // The path is left for takePendingScoreFile and a GUI message asks for the load. applyTuning
  // does not load the score itself.
  scoreTuning.playbackType = 4;
  scoreTuning.playbackFile = "/scores/next.tvp";
  drainGuiMessages();
  applyTuning(&scoreTuning, -1);
  EXPECT_EQ(takePendingScoreFile(), "/scores/next.tvp");
  EXPECT_EQ(drainGuiMessages().back().code, GUI_LOAD_SCORE);
  // The score loaded already is not asked for again: its load would reset
  // the engine into the default items whose tuning asks for it.
  currentSolution->filescore = "/scores/next.tvp";
  applyTuning(&scoreTuning, -1);
  for (const GuiMessage& m : drainGuiMessages()) EXPECT_NE(m.code, GUI_LOAD_SCORE);
}

// The note uses curve 0 in each case, so curveSource alone decides which document's list is
// searched. The flat curves hold 10, 11 and 12, and the velocity sent therefore names the document
// it came from.
TEST_F(ChordPlaying, ANoteTakesItsVelocityCurveFromItsOwnDocument) {
  struct Case {
    int documentKind;
    SliderList* curves;
  } cases[] = {{0, &currentSolution->translator->curves},
               {1, &currentSolution->score->curves},
               {2, &currentSolution->user->curves}};
  for (const Case& c : cases) {
    SliderRecord* flat = c.curves->insert(nullptr, -1);
    flat->y.fill(10 + c.documentKind);
    ChordRecord chord = chordOf({60});
    chord.listenote.at(0)->velocitycurve = 0;
    chord.listenote.at(0)->curveSource = c.documentKind;
    loopback->clearSent();
    playChord(&chord, 1, 48, 100, 0, 1, 0, 0, -1, -1);
    EXPECT_EQ(sentTo(0), std::vector<MidiMsg>{makeMidiMsg(0x90, 60, 10 + c.documentKind)}) << c.documentKind;
    releasePendingNotes(1, 48, 0, 0, 0, 0);
  }
}

TEST_F(ChordPlaying, APortsOwnTuningMutesTheOthers) {
  ProgrammeRecord programme;
  // A port number given with the call mutes the other ports. With -1 the programme's
  // portrestriction decides: an entry of -1 mutes its port and 0 opens it, so port 5, muted by the
  // first call, opens again.
  applyProgramme(programme, 3);
  for (int port = 0; port < kOutputPorts; ++port) EXPECT_EQ(portMuted[port].load(), port != 3) << port;
  programme.portrestriction.fill(-1);
  programme.portrestriction[5] = 0;
  applyProgramme(programme, -1);
  EXPECT_FALSE(portMuted[5]);
  EXPECT_TRUE(portMuted[4]);
}

TEST_F(ChordPlaying, TheScorePlaysTempoComesFromThePlayersTiming) {
  // The reference outlives a test, so it is cleared here. The first measurement then finds nothing
  // to compare with, returns 0 and records its own event and time for the next one.
  scoreTempoReference = {};
  ScoreEvent first = tempoPoint(0, 0, 0), second = tempoPoint(960, 1, 0);
  ScoreEvent halfBeatLater = tempoPoint(1440, 1, 480), otherSystem = tempoPoint(0, 0, 0, 1),
             farAway = tempoPoint(9600, 10, 0);
  tempoMsPerBeat = 1000;
  EXPECT_EQ(measureScoreTempo(first, &second), 0) << "nothing to time before a reference";
  EXPECT_FALSE(playerTempoSet) << "no reference before the first event";
  fake->advance(500);
  // The player took 500 ms over 960 ticks, one beat, so the tempo becomes 500. The result is the
  // time to the next event at that tempo: 480 ticks are half a beat, 250 ms.
  EXPECT_EQ(measureScoreTempo(second, &halfBeatLater), 250);
  EXPECT_EQ(tempoMsPerBeat, 500);
  EXPECT_TRUE(playerTempoSet);
  EXPECT_EQ(measureScoreTempo(second, &otherSystem), 0);
  // The event lies 8640 ticks on, nine beats or 4500 ms, but the result is capped at 750.
  EXPECT_EQ(measureScoreTempo(second, &farAway), 750);
}

TEST_F(ChordPlaying, APaceNoClockCouldGiveLeavesTheTempo) {
  struct Case {
    const char* what;
    int ticks;         // between two tempo points
    std::uint32_t ms;  // between their presses
    int tempo;         // ms a beat afterwards
  } cases[] = {
      {"a beat in 500 ms", 960, 500, 500},
      {"the fastest a clock gives", 960, 48, 48},
      {"the slowest", 960, 6000, 6000},
      {"faster", 960, 47, 1000},
      {"an eighth of a beat in 3 s", 120, 3000, 1000},
      {"a tick in 40 minutes", 1, 40 * 60 * 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tempoMsPerBeat = 1000;
    scoreTempoReference = {};
    ScoreEvent first = tempoPoint(0, 0, 0), second = tempoPoint(c.ticks, c.ticks / 960, c.ticks % 960);
    const int later = c.ticks + 480;  // the next group half a beat on
    ScoreEvent next = tempoPoint(later, later / 960, later % 960);
    measureScoreTempo(first, &second);
    fake->advance(c.ms);
    // The next event is half a beat away whatever the case, so the result is half the tempo kept:
    // 24 for 48, but 750 instead of 3000 for 6000.
    EXPECT_EQ(measureScoreTempo(second, &next), std::min(c.tempo / 2, 750));
    EXPECT_EQ(tempoMsPerBeat, c.tempo);
  }
}

// The players count in quarter notes; the engine's beat may be a dotted one.
TEST_F(ChordPlaying, BackgroundFilesTakeTheTempoInQuarterNotes) {
  // Static, so that the hook below can write to it without capturing anything.
  static int tempoPassed;
  engineSteps().playModuleFile = [](const std::string&, int, int tempoMs) {
    tempoPassed = tempoMs;
    return true;
  };
  struct Case {
    bool useTempo;
    int beatLength, msPerBeat, expected;
  };
  // A beat of 24 is a quarter note, so the value passed is msPerBeat * 24 / beatLength: 750 * 24 /
  // 36 = 500 for a dotted quarter and 250 * 24 / 12 = 500 for an eighth. A tuning that does not
  // use the tempo passes -1.
  const Case cases[] = {{true, 24, 500, 500}, {true, 36, 750, 500}, {true, 12, 250, 500}, {false, 24, 500, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beatLength);
    Tuning tuning;
    tuning.playbackType = 2;
    tuning.playbackFile = "song.mod";
    tuning.playbackUseTempo = c.useTempo;
    currentTempoRecord.beatLength = c.beatLength;
    tempoMsPerBeat = c.msPerBeat;
    // Without this reset, a case in which the hook was not called could pass on the 500 left by
    // the one before.
    tempoPassed = 0;
    applyTuning(&tuning, -1);
    EXPECT_EQ(tempoPassed, c.expected);
  }
  // The tempo record and the hooks are global, so both go back to their defaults for the tests
  // that follow.
  currentTempoRecord = {};
  engineSteps() = EngineSteps{};
}

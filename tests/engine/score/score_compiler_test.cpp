// The score compiler over small scores built in memory: both forms of each
// event's position, the measures of each system, the tempo records, the
// fillers, and each voice's groups with their end rule. Every expected
// value is worked out by hand at 960 ticks per quarter note.

#include "engine/score/score_compiler.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/midi/midi_clock_output.h"
#include "engine/score/score_marks.h"
#include "engine/solution.h"
#include "platform/clock/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {

constexpr char kSignatureRefused[] =
    "Erreur compilation : le changement de signature rythmique ne peut etre fait que sur le premier temps d'une "
    "mesure";

// The numerators are added up, so the last two are zeroed to leave the first as the whole measure.
// An active record takes effect at the compile; an inactive one would be overwritten by the tempo
// in force.
void setSignature(TempoRecord& tempo, int numerator, int denominator) {
  tempo.actif = 1;
  tempo.numerateur[0] = numerator;
  tempo.numerateur[1] = tempo.numerateur[2] = 0;
  tempo.denominateur = denominator;
}

// Gives each test the mark texts, a compiler without a tempo in force and helpers that build a
// score event by event. The order of calls is to build, compile, then chain, because chaining
// reads the positions and indexes that the compile writes.
class ScoreCompiler : public SolutionTest {
 protected:
  ScoreCompiler() {
    fillScoreMarkTexts();
    resetScoreCompile();
  }
  ScoreLayout& layout() { return *score().order.layout; }

  // A new system before the end marker; the play order is every system in
  // list order.
  SystemRecord& addSystem() {
    SystemRecord* system = insertSystemRecord(score().systems, score().order, nullptr, -1);
    score().order.count = score().systems.count();
    // The count includes the end marker, so the marker is played last and gets its own row in the
    // layout.
    for (int i = 0; i < score().order.count; ++i) score().order.system[i] = i;
    return *system;
  }

  static ScoreEvent& addEvent(SystemRecord& system, int start, int duration, std::initializer_list<int> pitches,
                              int track = 0) {
    ScoreEvent* event = insertScoreEvent(system.events, nullptr, -1, start, duration);
    // Both track fields are set; the chaining finds an event's voice through the effective one.
    event->params.track = {track, track};
    for (int pitch : pitches) event->chord.listenote.insert(nullptr, -1)->pitch = pitch;
    return *event;
  }

  // An event placed by measure, beat unit and tick, with a musical length.
  static ScoreEvent& addPlacedEvent(SystemRecord& system, int measure, int unit, int tick, int units, int ticks) {
    // A start of -1 tells the compile that the musical position below is the valid one and that
    // start and duration are to be derived from it. With any other start the derivation runs the
    // other way.
    ScoreEvent& event = addEvent(system, -1, 0, {60});
    event.nrMesure = measure;
    event.nrUnite = unit;
    event.nrTick = tick;
    event.nbUnite = units;
    event.nbTick = ticks;
    return event;
  }

  // The events of a system that carry notes, in list order.
  static std::vector<ScoreEvent*> withNotes(SystemRecord& system) {
    // Fillers carry no notes, so this leaves the events a test added itself, whatever the compile
    // inserted between them.
    std::vector<ScoreEvent*> found;
    for (ScoreEvent* event : system.events)
      if (event->chord.listenote.count() > 0) found.push_back(event);
    return found;
  }

  // The only system of a new score, in this signature.
  SystemRecord& freshSystem(int numerator, int denominator) {
    // Assigning the new score destroys the old one, so references to its systems and events must
    // not be used after this call.
    currentSolution->score = clonePartition(nullptr);
    SystemRecord& system = addSystem();
    setSignature(system.tuning.tempo, numerator, denominator);
    return system;
  }
  // Compiles the score; the one event of `system` with notes, if one.
  const ScoreEvent* compileTheOneNote(SystemRecord& system) {
    compile();
    std::vector<ScoreEvent*> found = withNotes(system);
    // Null unless exactly one event has notes; the callers assert on it before reading fields.
    return found.size() == 1 ? found[0] : nullptr;
  }

  void compile() {
    UsedChannels used{};
    compileScore(used);
  }
  // Chaining has to follow the compile, since groups, tempo points and end rules are worked out
  // from the positions, beat lengths and indexes it has just written.
  void compileAndChain() {
    compile();
    chainScoreVoices();
  }
};

// System 0 in 4/4, C major: a quarter, a quarter of two notes, two eighths
// at the same start (one group), an eighth off the beat. System 1 in B
// flat: a half note across the bar line, then a quarter in measure 1.
class CompiledFixture : public ScoreCompiler {
 protected:
  // The members are initialised in the order of their declaration, so first becomes system 0 and
  // second system 1. Both refer into the loaded score, which a test of this fixture must therefore
  // not replace.
  CompiledFixture() : first(addSystem()), second(addSystem()) {
    addEvent(first, 0, 960, {60});
    addEvent(first, 960, 960, {62, 65});
    addEvent(first, 1920, 480, {64});
    addEvent(first, 1920, 480, {67});
    addEvent(first, 2400, 480, {65});
    second.key = -2;
    // Starts on the last beat of measure 0 and ends at 2880 + 1920 = 4800, past the bar line at
    // 3840.
    addEvent(second, 2880, 1920, {72});
    addEvent(second, 4800, 960, {74});
  }

  SystemRecord& first;
  SystemRecord& second;
};

// Stands in the table for rows whose next head start is not compared, because the chaining writes
// that field on group heads. INT_MIN cannot be mistaken for a start used here.
constexpr int kNotAHead = INT_MIN;

}  // namespace

TEST_F(CompiledFixture, EveryEventGetsItsPositionLengthGroupAndEndRule) {
  struct Expected {
    const char* what;
    int system, index;
    int nrMesure, nrUnite, nrTick, nrUniteSysteme, nrTickDebutMesure;
    int nbUnite, nbTick, nbTickEvenement, barLines;
    int nbNote, nrIndex, head, nextHeadStart, arret, isOff, tempoPoint;
  };
  // The last quarter as an example: it starts at 4800, beat 5 of its system, which is measure 1,
  // unit 1, and 960 ticks into that measure. Being the last head it has no successor, so its next
  // head start is the system's end, 7680. Its end rule is -(4800 + 960) = -5760. Group numbers run
  // on across the systems, so it is group 5.
  const Expected expected[] = {
      {"first quarter, first group: no tempo point", 0, 0, 0, 0, 0, 0, 0, 1, 0, 960, 0, 1, 0, 1, 960, -960, 1, 0},
      {"two-note quarter", 0, 1, 0, 1, 0, 1, 960, 1, 0, 960, 0, 2, 1, 1, 1920, -1920, 1, 1},
      {"eighth, head of two", 0, 2, 0, 2, 0, 2, 1920, 0, 480, 480, 0, 2, 2, 1, 2400, -2400, 1, 1},
      {"eighth, second of two", 0, 3, 0, 2, 0, 2, 1920, 0, 480, 480, 0, 2, 2, 0, kNotAHead, -2400, 1, 1},
      {"off-beat eighth, last of its system", 0, 4, 0, 2, 480, 2, 2400, 0, 480, 480, 0, 1, 3, 1, 3840, -2880, 1, 0},
      {"half note across the bar", 1, 0, 0, 3, 0, 3, 2880, 2, 0, 1920, 1, 1, 4, 1, 4800, -4800, 1, 1},
      {"quarter in measure 1, last", 1, 1, 1, 1, 0, 5, 960, 1, 0, 960, 0, 1, 5, 1, 7680, -5760, 1, 1},
  };
  // A recompile must find the same values: nothing carries over.
  for (int pass = 0; pass < 2; ++pass) {
    compileAndChain();
    for (const Expected& e : expected) {
      SCOPED_TRACE(std::string(e.what) + ", pass " + std::to_string(pass));
      const ScoreEvent& event = *score().systems.at(e.system)->events.at(e.index);
      EXPECT_EQ(event.nrSysteme, e.system);
      EXPECT_EQ(event.nrEvenement, e.index);
      EXPECT_EQ(event.selectionne, 1);
      EXPECT_EQ(event.nrMesure, e.nrMesure);
      EXPECT_EQ(event.nrUnite, e.nrUnite);
      EXPECT_EQ(event.nrTick, e.nrTick);
      EXPECT_EQ(event.nrUniteSysteme, e.nrUniteSysteme);
      EXPECT_EQ(event.nrTickDebutMesure, e.nrTickDebutMesure);
      EXPECT_EQ(event.nbUnite, e.nbUnite);
      EXPECT_EQ(event.nbTick, e.nbTick);
      EXPECT_EQ(event.nbTickEvenement, e.nbTickEvenement);
      EXPECT_EQ(event.nbDebordementMesureEvenement, e.barLines);
      EXPECT_EQ(event.nbNote, e.nbNote);
      EXPECT_EQ(event.nrIndex, e.nrIndex);
      EXPECT_EQ(event.premierNrIndex, e.head);
      if (e.nextHeadStart != kNotAHead) {
        EXPECT_EQ(event.debutPremierNrIndexSuivant, e.nextHeadStart);
      }
      EXPECT_EQ(event.arret, e.arret);
      EXPECT_EQ(event.isOff, e.isOff);
      // The first group has no head before it to measure from, and the off-beat eighth at tick 480
      // matches neither neighbour at tick 0, so both stay 0.
      EXPECT_EQ(event.tempoPoint, e.tempoPoint);
      // Each group is ended by its own release: the drawn rhythm is the
      // written one.
      EXPECT_EQ(event.nbTickSynthese, e.nbTickEvenement);
      EXPECT_EQ(event.arretAffichageSynthese, e.arret);
      // The event's own tempo took the one in force and stayed off.
      EXPECT_EQ(event.chord.tuning.tempo.actif, 0);
      EXPECT_EQ(event.chord.tuning.tempo.beatLength, 24);
      EXPECT_EQ(event.chord.tuning.tempo.beatsPerMeasure, 4);
    }
  }
  // The drawn half note starts 2880 ticks into its measure and lasts 1920, so it passes the bar
  // line at 3840 once.
  EXPECT_EQ(second.events.at(0)->nbDebordementMesureSynthese, 1);

  struct System {
    int index, nbMesure, dateFin, ton, offsetMesure;
  };
  const int end = score().systems.count() - 1;
  // offsetMesure adds up the measures of the systems before: none, then 1, then 1 + 2 = 3 for the
  // end marker. The marker itself counts as one empty 4/4 measure. Each dateFin is nbMesure *
  // 3840, counted from the system's own start.
  for (const System& s : {System{0, 1, 3840, 0, 0}, System{1, 2, 7680, -2, 1}, System{end, 1, 3840, 0, 3}}) {
    SCOPED_TRACE("system " + std::to_string(s.index));
    const SystemRecord& system = *score().systems.at(s.index);
    EXPECT_EQ(system.nbMesure, s.nbMesure);
    EXPECT_EQ(system.dateFin, s.dateFin);
    EXPECT_EQ(system.ton, s.ton);
    EXPECT_EQ(system.offsetMesure, s.offsetMesure);
    EXPECT_EQ(system.tuning.tempo.actif, 0);
  }
  ASSERT_NE(score().order.layout, nullptr);
  // The starts are in ticks from the beginning of their own system, so measure 0 of system 1 is at
  // 0 again.
  EXPECT_EQ(layout().measureStart[0][0], 0);
  EXPECT_EQ(layout().measureStart[1][0], 0);
  EXPECT_EQ(layout().measureStart[1][1], 3840);
  EXPECT_EQ(first.events.count(), 5) << "no measure was empty";

  // A quarter at 1 000 000 us with a 20 % gap: 60 beats a minute, 48 to 72.
  EXPECT_EQ(score().tuning.tempo.actif, 1);
  // The bounds are milliseconds a beat, so the slowest tempo gives max: 60000 / 48 = 1250, and
  // 60000 / 72 = 833 with the fraction dropped.
  EXPECT_EQ(score().tuning.tempo.max, 1250);
  EXPECT_EQ(score().tuning.tempo.min, 833);
  // Deriving the range sets the microseconds to -1, and the second pass above must leave the range
  // as it was.
  EXPECT_EQ(score().tuning.tempo.microsecperquarter, -1);

  EXPECT_EQ(score().voiceActive, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(score().activeVoiceCount, 1);
  EXPECT_EQ(score().trackUsed, (std::array<std::uint8_t, 16>{1}));
  // One track is used, so the three upper bounds agree on the highest pitch of both systems and
  // the three lower ones on the lowest.
  for (int high : {score().pitchHigh1, score().pitchHigh2, score().pitchHigh3}) EXPECT_EQ(high, 74);
  for (int low : {score().pitchLow1, score().pitchLow2, score().pitchLow3}) EXPECT_EQ(low, 60);
}

// Plays four heads against a fake clock. The first is no tempo point, the second anchors the
// measurement, the third gives a tempo from the time since the anchor, and the fourth is off the
// beat and changes nothing.
TEST_F(CompiledFixture, ThePlayersTempoIsMeasuredOnlyOnTempoPoints) {
  compileAndChain();
  platform::ScopedFakeClock clock;
  // The tempo state is global and outlives the test, so the old value is kept here and everything
  // touched is put back at the end. The checks in between are EXPECTs, so a failing one does not
  // skip that.
  const int tempoBefore = tempoMsPerBeat;
  scoreTempoReference = {};
  tempoMsPerBeat = 1000;
  const ScoreEvent& quarter = *first.events.at(0);
  const ScoreEvent& chord = *first.events.at(1);
  const ScoreEvent& eighths = *first.events.at(2);
  const ScoreEvent& offBeat = *first.events.at(4);
  const ScoreEvent& nextSystem = *second.events.at(0);
  EXPECT_EQ(measureScoreTempo(quarter, &chord), 0);
  EXPECT_EQ(measureScoreTempo(chord, &eighths), 0) << "the first tempo point only anchors";
  clock->advance(400);
  // One beat in 400 ms; then an eighth to the off-beat event.
  EXPECT_EQ(measureScoreTempo(eighths, &offBeat), 200);
  EXPECT_EQ(tempoMsPerBeat, 400);
  clock->advance(300);
  EXPECT_EQ(measureScoreTempo(offBeat, &nextSystem), 0);
  EXPECT_EQ(tempoMsPerBeat, 400) << "the off-beat event is no tempo point";
  scoreTempoReference = {};
  tempoMsPerBeat = tempoBefore;
  playerTempoSet = false;
  resetMidiClockOutput();
}

TEST_F(CompiledFixture, TheReleaseOfTheKeyStaysOnWhenTheUserPlaysNoteOnsOnly) {
  // Set before the chaining, because the end rule reads the setting while it is being written.
  user().noteononly = 1;
  compileAndChain();
  for (const ScoreEvent* event : first.events) {
    // No notes overlap and the group of two has equal lengths, so the setting is the sole reason
    // for isOff being 0. The stored end tick does not change with it.
    EXPECT_EQ(event->isOff, 0) << event->nrEvenement;
    EXPECT_EQ(event->arret, -(event->start + event->duration)) << event->nrEvenement;
  }
}

TEST_F(CompiledFixture, AVoiceThatIsNotPlayedIsNotChained) {
  // Track 1 on voice 1 shows that the other voices are still chained.
  score().voice[1] = 1;
  ScoreEvent& other = addEvent(first, 0, 960, {48}, 1);
  // Playmode 1 is the one that chains a voice. The same score is used for the three values, so the
  // skipped voice must be found unchained after every recompile.
  for (int playmode : {0, 2, -1}) {
    SCOPED_TRACE(playmode);
    score().playmode[0] = playmode;
    compileAndChain();
    EXPECT_EQ(score().voiceActive[0], 0);
    EXPECT_EQ(score().voiceActive[1], 1);
    EXPECT_EQ(score().activeVoiceCount, 1);
    for (const SystemRecord* system : {&first, &second})
      for (const ScoreEvent* event : system->events)
        if (event != &other) {
          EXPECT_EQ(event->nrIndex, -1) << event->nrSysteme << "," << event->nrEvenement;
        }
    // Groups are counted per voice, so the other voice starts at 0 although voice 0 has none.
    EXPECT_EQ(other.nrIndex, 0);
    EXPECT_FALSE(chainVoiceEventsIfPlayed(0));
  }
}

// The beat follows the signature, but a beat is counted as 960 ticks in the musical form whatever
// its real length. Start and duration keep plain ticks of 960 a quarter note.
TEST_F(ScoreCompiler, PositionsInTicksBecomeMeasuresUnitsAndTicksOfTheBeat) {
  struct Case {
    const char* what;
    int numerator, denominator, start, duration;
    int nrMesure, nrUnite, nrTick, nrUniteSysteme, nrTickDebutMesure, nbUnite, nbTick;
  };
  // In 6/8 a beat lasts 1440 ticks and a measure two beats: 5760 / 1440 = 4 beats, so measure 2,
  // unit 0, and a length of 480 becomes 480 * 960 / 1440 = 320. In 3/8 a beat lasts 480 ticks, so
  // 5760 is beat 12 and measure 4. Fractions are dropped: 1000 ticks in 6/8 are 666 and not 667.
  const Case cases[] = {
      {"4/4", 4, 4, 5760, 480, 1, 2, 0, 6, 1920, 0, 480},
      {"6/8: a beat of three eighths", 6, 8, 5760, 480, 2, 0, 0, 4, 0, 0, 320},
      {"3/8: a beat of one eighth", 3, 8, 5760, 480, 4, 0, 0, 12, 0, 1, 0},
      {"4/4 inside a beat", 4, 4, 1000, 100, 0, 1, 40, 1, 1000, 0, 100},
      {"6/8 inside a beat", 6, 8, 1000, 1000, 0, 0, 666, 0, 666, 0, 666},
      {"12/8 across beats", 12, 8, 7200, 2880, 1, 1, 0, 5, 960, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SystemRecord& system = freshSystem(c.numerator, c.denominator);
    addEvent(system, c.start, c.duration, {60});
    const ScoreEvent* compiled = compileTheOneNote(system);
    ASSERT_NE(compiled, nullptr);
    const ScoreEvent& event = *compiled;
    EXPECT_EQ(event.start, c.start);
    EXPECT_EQ(event.duration, c.duration);
    EXPECT_EQ(event.nrMesure, c.nrMesure);
    EXPECT_EQ(event.nrUnite, c.nrUnite);
    EXPECT_EQ(event.nrTick, c.nrTick);
    EXPECT_EQ(event.nrUniteSysteme, c.nrUniteSysteme);
    EXPECT_EQ(event.nrTickDebutMesure, c.nrTickDebutMesure);
    EXPECT_EQ(event.nbUnite, c.nbUnite);
    EXPECT_EQ(event.nbTick, c.nbTick);
    // This length is in beat ticks, so it differs from the duration outside quarter beats: 2880
    // ticks in 12/8 are 2 * 960 = 1920.
    EXPECT_EQ(event.nbTickEvenement, c.nbUnite * 960 + c.nbTick);
    EXPECT_EQ(system.nbMesure, c.nrMesure + 1);
    // Every earlier measure got a filler.
    EXPECT_EQ(system.events.count(), c.nrMesure + 1);
  }
}

TEST_F(ScoreCompiler, MusicalPositionsGetTheirTicks) {
  struct Case {
    const char* what;
    int numerator, denominator;
    int measure, unit, tick, units, ticks;
    int start, duration, nrUniteSysteme;
  };
  // Row 3/4: 2 * 3 + 1 = 7 beats of 960, plus 480, gives 7200. Row 6/8: 1 * 2 + 1 = 3 beats of
  // 1440 are 4320, and 480 beat ticks are 480 * 1440 / 960 = 720, so the start is 5040 and the
  // duration 720.
  const Case cases[] = {
      {"3/4", 3, 4, 2, 1, 480, 1, 0, 7200, 960, 7},
      {"6/8: beats of 1440 ticks", 6, 8, 1, 1, 480, 0, 480, 5040, 720, 3},
      {"4/4 at the start", 4, 4, 0, 0, 0, 2, 240, 0, 2160, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SystemRecord& system = freshSystem(c.numerator, c.denominator);
    addPlacedEvent(system, c.measure, c.unit, c.tick, c.units, c.ticks);
    const ScoreEvent* compiled = compileTheOneNote(system);
    ASSERT_NE(compiled, nullptr);
    const ScoreEvent& event = *compiled;
    EXPECT_EQ(event.start, c.start);
    EXPECT_EQ(event.duration, c.duration);
    EXPECT_EQ(event.nrMesure, c.measure);
    EXPECT_EQ(event.nrUnite, c.unit);
    EXPECT_EQ(event.nrTick, c.tick);
    EXPECT_EQ(event.nbUnite, c.units);
    EXPECT_EQ(event.nbTick, c.ticks);
    EXPECT_EQ(event.nrUniteSysteme, c.nrUniteSysteme);
    EXPECT_EQ(system.nbMesure, c.measure + 1);
  }
}

// The number of measures has to be counted anew at each compile; a count that could only grow
// would keep the system at two measures once its last event is gone.
TEST_F(ScoreCompiler, ASystemEndsWithItsLastMeasureAtEveryRecompile) {
  SystemRecord& system = addSystem();
  addEvent(system, 0, 960, {60});
  ScoreEvent& late = addEvent(system, 4800, 960, {62});
  compileAndChain();
  EXPECT_EQ(system.nbMesure, 2);
  EXPECT_EQ(system.dateFin, 7680);
  // As the last group head of the system, its next head start is the system's end and not a start.
  EXPECT_EQ(late.debutPremierNrIndexSuivant, 7680);
  // Uses the index the compile has just written. The reference late must not be used after this
  // line.
  removeScoreEvent(system.events, late.nrEvenement);
  compileAndChain();
  EXPECT_EQ(system.nbMesure, 1);
  EXPECT_EQ(system.dateFin, 3840);
  EXPECT_EQ(system.events.at(0)->debutPremierNrIndexSuivant, 3840);
}

TEST_F(ScoreCompiler, ASignatureChangesOnlyOnTheFirstBeatOfAMeasure) {
  struct Case {
    const char* what;
    int markerStart;
    bool refused;
    // The event at 6720 ticks, and the start of measure 2 in unit ticks.
    int laterMeasure, laterUnit, laterUnitInSystem, measure2Start;
  };
  // A 3/4 measure is 2880 ticks, so after an accepted change measure 2 starts at 3840 + 2880 =
  // 6720, beat 7 of the system. If the change is refused, measure 1 runs on to 7680 and 6720 is
  // its beat 3.
  const Case cases[] = {
      // 3/4 from 3840: 6720 is one 3/4 measure later.
      {"on the first beat of measure 1", 3840, false, 2, 0, 7, 6720},
      // Refused: 6720 stays beat 3 of measure 1 in 4/4.
      {"on the second beat of measure 1", 4800, true, 1, 3, 7, 7680},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    currentSolution->score = clonePartition(nullptr);
    SystemRecord& system = addSystem();
    addEvent(system, 0, 960, {60});
    ScoreEvent& marker = addEvent(system, c.markerStart, 960, {64});
    setSignature(marker.chord.tuning.tempo, 3, 4);
    ScoreEvent& later = addEvent(system, 6720, 960, {65});
    // Makes sure that measure 2 exists in the refused case too, where the event at 6720 is still
    // in measure 1; the check of its start needs it.
    addEvent(system, 7680, 960, {67});
    LogCapture log;
    compile();
    EXPECT_EQ(log.count(wxLOG_Error, kSignatureRefused), c.refused ? 1 : 0);
    EXPECT_EQ(marker.chord.tuning.tempo.actif, c.refused ? 0 : 1);
    EXPECT_EQ(later.nrMesure, c.laterMeasure);
    EXPECT_EQ(later.nrUnite, c.laterUnit);
    EXPECT_EQ(later.nrTick, 0);
    EXPECT_EQ(later.nrUniteSysteme, c.laterUnitInSystem);
    EXPECT_EQ(later.chord.tuning.tempo.beatsPerMeasure, c.refused ? 4 : 3);
    // The marker stands in measure 1, so the start of that measure is the same whether or not the
    // change is accepted.
    EXPECT_EQ(layout().measureStart[0][1], 3840);
    EXPECT_EQ(layout().measureStart[0][2], c.measure2Start);
  }
}

// The tempo is given on the second of two events at the start of measure 1. After the compile the
// first one holds it, active, and the second is an inactive copy of the tempo in force.
TEST_F(ScoreCompiler, ATempoGivenInsideAMeasureMovesToItsFirstEvent) {
  SystemRecord& system = addSystem();
  addEvent(system, 0, 960, {60});
  ScoreEvent& first = addEvent(system, 3840, 480, {62});
  ScoreEvent& second = addEvent(system, 3840, 960, {64});
  second.chord.tuning.tempo.actif = 1;
  second.chord.tuning.tempo.microsecperquarter = 500000;
  compile();
  // 120 quarters a minute, 20 % either way: 625 to 416 ms a beat.
  EXPECT_EQ(first.chord.tuning.tempo.actif, 1);
  // Half a second a beat, widened by 20 %: 500 / 0.8 = 625 and 500 / 1.2 = 416 with the fraction
  // dropped.
  EXPECT_EQ(first.chord.tuning.tempo.max, 625);
  EXPECT_EQ(first.chord.tuning.tempo.min, 416);
  EXPECT_EQ(second.chord.tuning.tempo.actif, 0);
  EXPECT_EQ(second.chord.tuning.tempo.max, 625);
  // The tempo moves between existing events: none is inserted for it, and the indexes stay in a
  // row.
  EXPECT_EQ(system.events.count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(system.events.at(i)->nrEvenement, i);
}

TEST_F(ScoreCompiler, AnActiveTempoDerivesItsRangeOnceAndAnInactiveOneCopiesTheTempoInForce) {
  struct Case {
    const char* what;
    int numerator, denominator, microseconds, gap, maxBefore, minBefore;
    int max, min, microsecondsAfter, beatLength, beatsPerMeasure;
  };
  // The beat sets the time: 500000 us a quarter are 250 ms for an eighth beat in 3/8, so 250 / 0.8
  // = 312 and 250 / 1.2 = 208, and 750 ms for a dotted quarter in 6/8, so 937 and 625. In the last
  // row the given range stays and the microseconds are not used up, yet the beat fields are still
  // computed.
  const Case cases[] = {
      {"60 a minute", 4, 4, 1000000, 20, -1, -1, 1250, 833, -1, 24, 4},
      {"120 a minute", 4, 4, 500000, 20, -1, -1, 625, 416, -1, 24, 4},
      {"3/8: 240 eighths a minute", 3, 8, 500000, 20, -1, -1, 312, 208, -1, 12, 3},
      {"6/8: 80 dotted quarters a minute", 6, 8, 500000, 20, -1, -1, 937, 625, -1, 36, 2},
      {"no gap", 4, 4, 1000000, 0, -1, -1, 1000, 1000, -1, 24, 4},
      {"derived already", 2, 2, 500000, 20, 900, 700, 900, 700, 500000, 48, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the tempo that the previous case put in force.
    resetScoreCompile();
    TempoRecord tempo;
    setSignature(tempo, c.numerator, c.denominator);
    tempo.microsecperquarter = c.microseconds;
    tempo.gap = c.gap;
    tempo.max = c.maxBefore;
    tempo.min = c.minBefore;
    compileTempoMarker(&tempo, nullptr);
    EXPECT_EQ(tempo.actif, 1);
    EXPECT_EQ(tempo.max, c.max);
    EXPECT_EQ(tempo.min, c.min);
    EXPECT_EQ(tempo.microsecperquarter, c.microsecondsAfter);
    EXPECT_EQ(tempo.beatLength, c.beatLength);
    EXPECT_EQ(tempo.beatsPerMeasure, c.beatsPerMeasure);

    // This record's own 7/16 must vanish: while inactive it is a copy of the tempo in force,
    // signature and beat fields included.
    TempoRecord off;
    setSignature(off, 7, 16);
    off.actif = 0;
    compileTempoMarker(&off, nullptr);
    EXPECT_EQ(off.actif, 0);
    EXPECT_EQ(off.numerateur[0], c.numerator);
    EXPECT_EQ(off.denominateur, c.denominator);
    EXPECT_EQ(off.max, c.max);
    EXPECT_EQ(off.beatLength, c.beatLength);
    EXPECT_EQ(off.beatsPerMeasure, c.beatsPerMeasure);
  }
  // With no tempo in force an inactive record is left as it is.
  resetScoreCompile();
  TempoRecord off;
  setSignature(off, 7, 16);
  off.actif = 0;
  compileTempoMarker(&off, nullptr);
  EXPECT_EQ(off.numerateur[0], 7);
  EXPECT_EQ(off.denominateur, 16);
  EXPECT_EQ(off.beatLength, 0);
}

TEST_F(ScoreCompiler, WithoutATempoInForceASystemCompilesInFourFour) {
  SystemRecord& system = addSystem();
  ScoreEvent& event = addEvent(system, 5760, 480, {60});
  ScoreEvent& overlapping = addEvent(system, 6000, 480, {62});
  UsedChannels used{};
  // Called directly, without compileScore, so the score's own tempo has not been put in force.
  compileSystem(system, &score().params, used, 0);
  EXPECT_EQ(event.nrMesure, 1);
  // 5760 is six beats of 960, which is measure 1, unit 2 in a measure of four.
  EXPECT_EQ(event.nrUnite, 2);
  EXPECT_EQ(event.nbTick, 480);
  EXPECT_EQ(overlapping.nrTick, 240);
  EXPECT_EQ(system.nbMesure, 2);
  int endTick = 0;
  SystemTimes times;
  readSystemTimes(system, times);
  // The index is read after the compile, which may have put a filler for the empty measure 0 in
  // front. The second event starts at 6000, 240 ticks into the first, and that start comes back as
  // the end tick.
  EXPECT_EQ(overlapGap(times, event.nrEvenement, 0, false, endTick), 240);
  EXPECT_EQ(endTick, 6000);
}

// A record that would divide by zero or by a negative: switched off like a
// refused signature, with one error per compile, wherever it stands.
TEST_F(ScoreCompiler, UnusableTempoRecordsAreSwitchedOffAndTheTempoInForceStays) {
  struct Damage {
    const char* what;
    int denominator, numerator0, numerator1, microseconds, gap;
  };
  // The beat length goes as 96 / denominator, 24 for a quarter, so 128 would give 0. A gap of 100
  // leaves 0 % of the slowest tempo, and 250 makes it negative. 1500 us a quarter in 3/8 are 750
  // us a beat, which is less than one millisecond although the quarter is longer than one.
  const Damage damages[] = {
      {"denominator 0", 0, 4, 0, 1000000, 20},
      {"denominator above 96", 128, 4, 0, 1000000, 20},
      {"numerators summing to 0", 4, 0, 0, 1000000, 20},
      {"numerators summing below 0", 4, -3, 1, 1000000, 20},
      {"1 us a quarter", 4, 4, 0, 1, 20},
      {"999 us a quarter", 4, 4, 0, 999, 20},
      {"1500 us an eighth beat", 8, 3, 0, 1500, 20},
      {"gap 100", 4, 4, 0, 1000000, 100},
      {"gap 250", 4, 4, 0, 1000000, 250},
      {"negative microseconds", 4, 4, 0, -1000000, 20},
  };
  enum Place { kScore, kSystem, kEvent };
  for (Place place : {kScore, kSystem, kEvent}) {
    for (const Damage& d : damages) {
      SCOPED_TRACE(std::string(d.what) + (place == kScore    ? " on the score"
                                          : place == kSystem ? " on the system"
                                                             : " on an event"));
      currentSolution->score = clonePartition(nullptr);
      SystemRecord& system = addSystem();
      addEvent(system, 0, 960, {60});
      ScoreEvent& bar = addEvent(system, 3840, 960, {62});
      ScoreEvent& probe = addEvent(system, 5760, 960, {64});
      // Starts 240 ticks into the probe, so the overlap rule has something to find; it divides by
      // the beat length, which a damaged record could have made 0.
      addEvent(system, 6000, 480, {67});
      // The reference binds to the chosen record itself, so the damage below lands in the score
      // and not in a copy.
      TempoRecord& damaged = place == kScore    ? score().tuning.tempo
                             : place == kSystem ? system.tuning.tempo
                                                : bar.chord.tuning.tempo;
      damaged.actif = 1;
      damaged.denominateur = d.denominator;
      damaged.numerateur[0] = d.numerator0;
      damaged.numerateur[1] = d.numerator1;
      damaged.microsecperquarter = d.microseconds;
      damaged.gap = d.gap;
      // Made anew for each case, so the count starts at 0 and covers both compiles.
      LogCapture log;
      for (int compileCount = 1; compileCount <= 2; ++compileCount) {
        compileAndChain();
        // Switched off, the record takes the tempo in force at the next
        // compile; only the score's own is made active again.
        EXPECT_EQ(damaged.actif, 0);
        EXPECT_EQ(log.count(wxLOG_Error, ""), place == kScore ? compileCount : 1);
        // The positions are those of plain 4/4 wherever the damage was: 5760 is beat 6, so measure
        // 1, unit 2.
        EXPECT_EQ(probe.nrMesure, 1);
        EXPECT_EQ(probe.nrUnite, 2);
        EXPECT_EQ(probe.nrTick, 0);
        EXPECT_EQ(probe.nbUnite, 1);
        EXPECT_EQ(probe.nbTick, 0);
        EXPECT_EQ(system.nbMesure, 2);
        EXPECT_EQ(system.dateFin, 7680);
        // The next event starts a quarter of a beat into the probe.
        EXPECT_EQ(probe.nbTickSynthese, 240);
        EXPECT_EQ(probe.isOff, 0);
      }
    }
  }
}

TEST_F(ScoreCompiler, AnEmptyMeasureGetsAFillerAndARecompileNoSecondOne) {
  SystemRecord& system = addSystem();
  // The starts fall in measures 0, 1, 3 and 4; measure 2, from 7680 to 11519, stays empty.
  for (int start : {0, 3840, 11520, 15360}) addEvent(system, start, 960, {60});
  // With both drawings graphical the compile makes no slots; switching one off lets the test check
  // that the filler's measure gets a slot too.
  user().synthesisgraphical = 0;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    compileAndChain();
    EXPECT_EQ(system.nbMesure, 5);
    ASSERT_EQ(system.events.count(), 5);
    const std::vector<int> measures = {0, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(system.events.at(i)->nrMesure, measures[i]);
      EXPECT_EQ(system.events.at(i)->nrEvenement, i);
      ASSERT_NE(layout().slots[0][i], nullptr);
      EXPECT_EQ(layout().measureStart[0][i], i * 3840);
    }
    const ScoreEvent& filler = *system.events.at(2);
    EXPECT_EQ(filler.chord.listenote.count(), 0);
    EXPECT_EQ(filler.duration, 0);
    EXPECT_EQ(filler.nrUnite, 0);
    EXPECT_EQ(filler.nrTick, 0);
    EXPECT_EQ(filler.nbUnite, 0);
    EXPECT_EQ(filler.nbTick, 0);
    EXPECT_EQ(filler.nrIndex, -1);
    EXPECT_EQ(filler.premierNrIndex, 0);
    EXPECT_EQ(filler.selectionne, 1);
    EXPECT_EQ(filler.chord.tuning.tempo.actif, 0);
    // The group before the filler runs on to the group after it.
    EXPECT_EQ(system.events.at(1)->debutPremierNrIndexSuivant, 11520);
    // The filler takes no group number, so the groups count 0, 1, 2 across it, while the list
    // indexes include it.
    EXPECT_EQ(system.events.at(3)->nrIndex, 2);
  }
}

// The fillers are the compile's own: an edit that gives their measure an
// event, or takes the measures after them away, leaves none behind.
TEST_F(ScoreCompiler, ARecompileKeepsOnlyTheFillersOfMeasuresStillEmpty) {
  struct Case {
    const char* edit;
    int movedStart;
    std::vector<int> measures;  // of the events after the recompile
    std::vector<int> fillers;
  };
  // Moving the last event to 3840 fills the empty measure, so its filler must go. Moving it to 960
  // leaves one measure in the system, and the filler must not stay behind as a second one.
  const Case cases[] = {
      {"nothing moved", 7680, {0, 1, 2}, {0, 1, 0}},
      {"the last event moved into the empty measure", 3840, {0, 1}, {0, 0}},
      {"the last event moved into the first measure", 960, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    SystemRecord& system = freshSystem(4, 4);
    addEvent(system, 0, 960, {60});
    addEvent(system, 7680, 960, {64});
    compileAndChain();
    ASSERT_EQ(system.events.count(), 3);
    ASSERT_TRUE(system.events.at(1)->measureFiller);
    // Index 2, because the first compile has put the filler at index 1.
    ScoreEvent& moved = *system.events.at(2);
    // Changing the start is enough: the measure, unit and tick still hold the old place until the
    // recompile derives them anew. The event then has to be moved to its sorted place in the list.
    moved.start = c.movedStart;
    insertScoreEventSorted(system.events, 2, true);
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      compileAndChain();
      std::vector<int> measures, fillers;
      for (const ScoreEvent* event : system.events) {
        measures.push_back(event->nrMesure);
        fillers.push_back(event->measureFiller);
      }
      EXPECT_EQ(measures, c.measures);
      EXPECT_EQ(fillers, c.fillers);
      EXPECT_EQ(system.nbMesure, c.measures.back() + 1);
    }
  }
}

TEST_F(ScoreCompiler, AFullListLeavesTheEmptyMeasureWithoutAFiller) {
  SystemRecord& system = addSystem();
  // Two events share each tick, so half of the list takes kMaxScoreEvents / 4 ticks. That must
  // stay below 3840 for the two halves to lie in measures 0 and 2 and leave measure 1 empty.
  for (int i = 0; i < kMaxScoreEvents / 2; ++i) addEvent(system, i / 2, 1, {60});
  for (int i = 0; i < kMaxScoreEvents / 2; ++i) addEvent(system, 7680 + i / 2, 1, {60});
  ASSERT_EQ(system.events.count(), kMaxScoreEvents);
  // Started after the list has been filled, so it counts what the compile itself reports.
  LogCapture log;
  compile();
  EXPECT_EQ(log.count(wxLOG_Message, "Too many events"), 0) << "what filled the list has said so";
  EXPECT_EQ(system.events.count(), kMaxScoreEvents);
  // The empty measure still counts and keeps its place; it merely has no event.
  EXPECT_EQ(system.nbMesure, 3);
  for (const ScoreEvent* event : system.events) EXPECT_NE(event->nrMesure, 1);
}

TEST_F(ScoreCompiler, SlotsAreMadeOrEmptiedUnlessBothDrawingsAreGraphical) {
  SystemRecord& system = addSystem();
  addEvent(system, 0, 960, {60});
  addEvent(system, 3840, 960, {60});
  compile();
  ASSERT_NE(score().order.layout, nullptr);
  EXPECT_EQ(layout().slots[0][0], nullptr);
  user().voicegraphical = 0;
  // Prepares the two situations a compile can meet: measure 0 has no slot and must get one,
  // measure 1 has a used slot that must be emptied.
  layout().slots[0][1] = newCompiledSlot();
  layout().slots[0][1]->count = 5;
  layout().slots[0][1]->totalWidth = 300;
  compile();
  for (int measure : {0, 1}) {
    ASSERT_NE(layout().slots[0][measure], nullptr) << measure;
    EXPECT_EQ(layout().slots[0][measure]->count, 0);
    EXPECT_EQ(layout().slots[0][measure]->totalWidth, 0);
  }
  // The system has two measures, so no slot is made for a third.
  EXPECT_EQ(layout().slots[0][2], nullptr);
}

TEST_F(ScoreCompiler, TheTonicFollowsTheKey) {
  struct Case {
    int key, ton;
  };
  // Each step of the key is a fifth, 7 semitones, folded into -5 to 6: key 1 gives 7 - 12 = -5,
  // key 3 gives 21 - 24 = -3, and key -1 gives -7 + 12 = 5. Keys 6 and -6 both give 6. Outside -7
  // to 7 the result is 0.
  const Case cases[] = {
      {0, 0},  {1, -5},  {2, 2},  {3, -3}, {4, 4},   {5, -1}, {6, 6},  {7, 1},       {-1, 5},      {-2, -2},
      {-3, 3}, {-4, -4}, {-5, 1}, {-6, 6}, {-7, -1}, {8, 0},  {-8, 0}, {INT_MAX, 0}, {INT_MIN, 0},
  };
  SystemRecord& system = addSystem();
  addEvent(system, 0, 960, {60});
  for (const Case& c : cases) {
    system.key = c.key;
    compile();
    EXPECT_EQ(system.ton, c.ton) << "key " << c.key;
  }
}

TEST_F(ScoreCompiler, TextsGiveMarksActionTextsAndSlurs) {
  struct Case {
    const char* text;
    std::uint8_t actionTexte, markFlags;
    int slurTicks;
    std::array<std::uint8_t, 3> present;
  };
  // Bracketed and braced texts count for the first presence flag, dolce for the second, Ped and mf
  // for the third; staccato, fermata and slur set none. A slurTicks of -1 means that the text
  // gives no slur.
  const Case cases[] = {
      {"", 0, 0, -1, {0, 0, 0}},
      {"[solo]", 1, 0, -1, {1, 0, 0}},
      {"{swing}", 1, 0, -1, {1, 0, 0}},
      {"dolce", 0, 0, -1, {0, 1, 0}},
      {"staccato fermata", 0, kStaccato | kFermata, -1, {0, 0, 0}},
      {"Ped", 0, 0, -1, {0, 0, 1}},
      {"mf", 1, 0, -1, {0, 0, 1}},
      {"slur 1920", 0, 0, 1920, {0, 0, 0}},
  };
  SystemRecord& system = addSystem();
  ScoreEvent& event = addEvent(system, 0, 960, {60});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same event takes one text after another, so a mark, a slur or a presence flag left over
    // from the previous compile would show up in the next row.
    event.name = c.text;
    compile();
    EXPECT_EQ(event.actionTexte, c.actionTexte);
    EXPECT_EQ(event.markFlags, c.markFlags);
    EXPECT_EQ(event.slurTicks, c.slurTicks);
    EXPECT_EQ(score().markPresent, c.present);
  }
}

TEST_F(ScoreCompiler, GroupHeadsCollectTheMarksGraceNotesAndSlursOfTheirMembers) {
  SystemRecord& system = addSystem();
  SystemRecord& next = addSystem();
  // The slur runs from 0 to 1000, so the heads at 480 and 960 lie under it and the one at 1440
  // does not.
  addEvent(system, 0, 480, {60}).name = "slur 1000";
  ScoreEvent& underSlur = addEvent(system, 480, 480, {62});
  ScoreEvent& stillUnder = addEvent(system, 960, 480, {64});
  ScoreEvent& head = addEvent(system, 1440, 480, {65});
  // Has the same start as head and so joins its group; the staccato and the grace note given to it
  // below have to appear on the head.
  ScoreEvent& member = addEvent(system, 1440, 480, {69});
  member.name = "staccato";
  member.gracenote = 1;
  // A slur that would run past every int ends with its system.
  addEvent(system, 1920, 480, {67}).name = "slur 2147483647";
  ScoreEvent& lastUnder = addEvent(system, 2400, 480, {60});
  // Starts at tick 0 of its own system, which would lie under the long slur if that were carried
  // over.
  ScoreEvent& nextSystem = addEvent(next, 0, 480, {60});
  compileAndChain();
  EXPECT_EQ(underSlur.markFlags, kUnderSlur);
  EXPECT_EQ(stillUnder.markFlags, kUnderSlur);
  EXPECT_EQ(head.markFlags, kStaccato) << "the slur ended at 1000";
  EXPECT_EQ(head.hasGraceNote, 1);
  EXPECT_EQ(member.premierNrIndex, 0);
  EXPECT_EQ(member.nrIndex, head.nrIndex);
  EXPECT_EQ(lastUnder.markFlags, kUnderSlur);
  EXPECT_EQ(nextSystem.markFlags, 0);
}

TEST_F(ScoreCompiler, OverlapsAndLegatoSuccessorsDecideHowNotesEnd) {
  struct Note {
    int start, duration;
  };
  struct End {
    int isOff, arret, nbTickSynthese, arretAffichageSynthese;
  };
  struct Case {
    const char* what;
    int numerator, denominator;
    std::vector<Note> notes;  // in list order
    std::vector<End> ends;
  };
  // First row: the second note starts at 960, so the first is drawn up to there, but sounds to
  // 1920, where the second ends with it. In 6/8 the overlap at 1440 is one beat, so the drawn
  // length is 960 while the drawn end stays 1440. In the last row nothing starts or ends at 960,
  // so the longer note gets its positive length as a timed stop.
  const Case cases[] = {
      {"a later note starts inside", 4, 4, {{0, 1920}, {960, 960}}, {{0, -1920, 960, 960}, {1, -1920, 960, -1920}}},
      {"the same in 6/8", 6, 8, {{0, 2880}, {1440, 1440}}, {{0, -2880, 960, 1440}, {1, -2880, 960, -2880}}},
      {"a longer member, a successor at its end",
       4,
       4,
       {{0, 480}, {0, 960}, {960, 960}},
       {{1, -480, 480, -480}, {0, -960, 960, -960}, {1, -1920, 960, -1920}}},
      {"a longer member with a successor ending with it",
       4,
       4,
       {{0, 480}, {0, 960}, {480, 480}},
       {{1, -480, 480, -480}, {0, -960, 960, -960}, {1, -960, 480, -960}}},
      {"a longer member and nothing after: a timed stop",
       4,
       4,
       {{0, 480}, {0, 960}},
       {{1, -480, 480, -480}, {0, 960, 960, 960}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    currentSolution->score = clonePartition(nullptr);
    SystemRecord& system = addSystem();
    setSignature(system.tuning.tempo, c.numerator, c.denominator);
    for (const Note& note : c.notes) addEvent(system, note.start, note.duration, {60});
    compileAndChain();
    // No filler may be added, or the rows would no longer match the events by index.
    ASSERT_EQ(system.events.count(), static_cast<int>(c.ends.size()));
    for (int i = 0; i < system.events.count(); ++i) {
      SCOPED_TRACE(i);
      const ScoreEvent& event = *system.events.at(i);
      EXPECT_EQ(event.start, c.notes[i].start);
      EXPECT_EQ(event.isOff, c.ends[i].isOff);
      EXPECT_EQ(event.arret, c.ends[i].arret);
      EXPECT_EQ(event.nbTickSynthese, c.ends[i].nbTickSynthese);
      EXPECT_EQ(event.arretAffichageSynthese, c.ends[i].arretAffichageSynthese);
    }
  }
}

TEST_F(ScoreCompiler, A65thSimultaneousEventStartsTheNextGroup) {
  SystemRecord& system = addSystem();
  // Seventy events of one note at one start: 64 fill the first group and 6 remain for the second,
  // so nbNote is 64 and then 6.
  for (int i = 0; i < 70; ++i) addEvent(system, 0, 960, {i});
  addEvent(system, 960, 960, {60});
  compileAndChain();
  for (int i = 0; i < 70; ++i) {
    SCOPED_TRACE(i);
    const ScoreEvent& event = *system.events.at(i);
    EXPECT_EQ(event.nrIndex, i < 64 ? 0 : 1);
    EXPECT_EQ(event.nbNote, i < 64 ? 64 : 6);
    EXPECT_EQ(event.premierNrIndex, i == 0 || i == 64 ? 1 : 0);
  }
  EXPECT_EQ(system.events.at(70)->nrIndex, 2);
  // The head of the second group looks past its five members to the event at 960.
  EXPECT_EQ(system.events.at(64)->debutPremierNrIndexSuivant, 960);
}

TEST_F(ScoreCompiler, AnEventFarAwayIsPlacedWithoutFillingMeasuresPastTheLast) {
  user().synthesisgraphical = 0;
  SystemRecord& system = addSystem();
  // Close to the largest int, so that the measure number lies far past the tables while the
  // system's end still fits.
  ScoreEvent& far = addEvent(system, 2'000'000'000, 480, {60});
  compileAndChain();
  // 2 083 333 beats and 320 ticks: measure 520 833, beat 1.
  EXPECT_EQ(far.nrMesure, 520833);
  EXPECT_EQ(far.nrUnite, 1);
  EXPECT_EQ(far.nrTick, 320);
  EXPECT_EQ(far.nrUniteSysteme, 2083333);
  // One beat and 320 ticks into its measure: 960 + 320.
  EXPECT_EQ(far.nrTickDebutMesure, 1280);
  EXPECT_EQ(system.nbMesure, 520834);
  // 520 834 measures of 3840 ticks.
  EXPECT_EQ(system.dateFin, 2'000'002'560);
  // One filler for each measure the tables can hold, plus the event itself; the measures between
  // there and 520 833 get none.
  ASSERT_EQ(system.events.count(), kMaxMeasures + 1);
  for (int measure = 0; measure < kMaxMeasures; ++measure) {
    EXPECT_EQ(system.events.at(measure)->nrMesure, measure);
    EXPECT_NE(layout().slots[0][measure], nullptr);
    EXPECT_EQ(layout().measureStart[0][measure], measure * 3840);
  }
  EXPECT_EQ(far.nrIndex, 0);
  EXPECT_EQ(far.arret, -2'000'000'480);
}

// Values a damaged or hostile file may hold: the compile ends, no int
// overflows, and nothing is made for measures past the tables.
TEST_F(ScoreCompiler, HostilePositionsAndLengthsStayInsideTheTables) {
  struct Case {
    const char* what;
    int start, duration;
    int measure, unit, tick, units, ticks;  // for a start of -1
  };
  const Case cases[] = {
      {"start near the top of an int", 2'000'000'000, 480, 0, 0, 0, 0, 0},
      {"start and length at the top", INT_MAX, INT_MAX, 0, 0, 0, 0, 0},
      {"start at the bottom", INT_MIN, 480, 0, 0, 0, 0, 0},
      {"length at the top", 960, INT_MAX, 0, 0, 0, 0, 0},
      {"measure one million", -1, 0, 1'000'000, 0, 0, 1, 0},
      {"measure minus one million", -1, 0, -1'000'000, 0, 0, 1, 0},
      {"unit one billion", -1, 0, 0, 1'000'000'000, 0, 1, 0},
      {"tick at the top", -1, 0, 0, 0, INT_MAX, 1, 0},
      {"length of two billion units", -1, 0, 0, 0, 0, 2'000'000'000, 0},
      {"length of every tick", -1, 0, 0, 0, 0, 0, INT_MAX},
  };
  user().synthesisgraphical = 0;
  for (int sixEight = 0; sixEight < 2; ++sixEight) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (sixEight ? " in 6/8" : " in 4/4"));
      currentSolution->score = clonePartition(nullptr);
      SystemRecord& system = addSystem();
      if (sixEight) setSignature(system.tuning.tempo, 6, 8);
      addEvent(system, 0, 960, {60});
      ScoreEvent& hostile = addEvent(system, c.start, c.duration, {62});
      // Only the rows with a start of -1 take their place from the musical columns; in the others
      // those columns are zeros and do not count.
      if (c.start == -1) {
        hostile.nrMesure = c.measure;
        hostile.nrUnite = c.unit;
        hostile.nrTick = c.tick;
        hostile.nbUnite = c.units;
        hostile.nbTick = c.ticks;
      }
      // An ordinary event after the hostile one, with a slur whose end would pass the largest int.
      addEvent(system, 960, 960, {64}).name = "slur 2147483647";
      compileAndChain();
      // Three events were added, and the fillers can number at most one per measure of the tables.
      EXPECT_LE(system.events.count(), 3 + kMaxMeasures);
      for (const ScoreEvent* event : system.events)
        if (event->chord.listenote.count() == 0) {
          EXPECT_GE(event->nrMesure, 0);
          EXPECT_LT(event->nrMesure, kMaxMeasures);
        }
      // The end marker's rows past its one measure stay untouched.
      const int end = score().systems.count() - 1;
      for (int measure = 1; measure < kMaxMeasures; ++measure) {
        EXPECT_EQ(layout().measureStart[end][measure], 0) << measure;
        EXPECT_EQ(layout().slots[end][measure], nullptr) << measure;
      }
    }
  }
}

// A measure pasted over another: the copies move by the distance between
// the two measures' starts, each counted in its own system's signature,
// and the target system's other measures keep their events.
TEST_F(ScoreCompiler, APastedMeasureReplacesOnlyTheTargetMeasuresEvents) {
  struct Case {
    int sourceNumerator, sourceDenominator, sourceMeasureTicks;
    int targetNumerator, targetDenominator, targetMeasureTicks;
  };
  for (Case c : {Case{4, 4, 3840, 4, 4, 3840}, Case{3, 4, 2880, 4, 4, 3840}, Case{4, 4, 3840, 6, 8, 2880},
                 Case{6, 8, 2880, 4, 4, 3840}}) {
    SCOPED_TRACE(testing::Message() << c.sourceNumerator << "/" << c.sourceDenominator << " into " << c.targetNumerator
                                    << "/" << c.targetDenominator);
    currentSolution->score = clonePartition(nullptr);
    SystemRecord& source = addSystem();
    setSignature(source.tuning.tempo, c.sourceNumerator, c.sourceDenominator);
    SystemRecord& target = addSystem();
    setSignature(target.tuning.tempo, c.targetNumerator, c.targetDenominator);
    // The copies have to move by to - from. From 3/4 into 4/4 that is 3840 - 2880 = 960, so 3360
    // becomes 4320, which is again 480 ticks into its measure. From 4/4 into 6/8 it is -960.
    const int from = c.sourceMeasureTicks, to = c.targetMeasureTicks;
    addEvent(source, 0, 960, {48});
    addEvent(source, from + 480, 480, {60});
    addEvent(source, from + 960, 960, {62});
    addEvent(target, 0, 960, {70});
    addEvent(target, to, 960, {71});
    addEvent(target, to + 960, 960, {72});
    addEvent(target, 2 * to, 960, {73});
    // The measure numbers used to pick the source events and to find the ones to replace are
    // written by the compile, so it must come before both.
    compile();

    const ScoreEventList copied = cloneScoreEventList(source.events, 1);
    replaceMeasureEvents(target.events, 1, copied);
    compile();

    std::vector<std::pair<int, int>> startAndPitch;
    for (const ScoreEvent* event : withNotes(target))
      startAndPitch.emplace_back(event->start, event->chord.listenote.at(0)->pitch);
    // Pitches 71 and 72 filled the target's measure 1 and are gone; 70 and 73 in the measures
    // around it keep their starts.
    const std::vector<std::pair<int, int>> expected = {{0, 70}, {to + 480, 60}, {to + 960, 62}, {2 * to, 73}};
    EXPECT_EQ(startAndPitch, expected);
    for (const ScoreEvent* event : withNotes(target)) EXPECT_EQ(event->nrMesure, event->start / to) << event->start;
    // A measure the table does not have has nothing to measure from.
    const int count = target.events.count();
    // The system has three measures, so measure 40 has no start to move the copies to, and the
    // list must stay as it was.
    replaceMeasureEvents(target.events, 40, copied);
    EXPECT_EQ(target.events.count(), count);
  }
}

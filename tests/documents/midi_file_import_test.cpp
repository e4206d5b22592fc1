// Standard MIDI file import: notes become one event per start and track,
// ended by their note-offs; tempo, signatures and texts land where the
// score keeps them; what the import passes over is logged once with its
// count; a file that cannot be imported leaves the score as it was; and
// every MIDI file of the Debian packages imports within the score's limits.

#include "documents/midi_file_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "documents/document_loads.h"
#include "engine/engine_locks.h"
#include "engine/score/score_compiler.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/imported_score.h"
#include "tests/documents/score_fields.h"
#include "tests/documents/unreadable_files.h"
#include "tests/support/byte_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/smf_bytes.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/tiny_midi_file.h"

namespace {

namespace fs = std::filesystem;

// One event of the imported system, reduced to what these tests compare. Start and duration are in
// score ticks, 960 to a quarter note whatever the division of the file, and the pitches stand in
// the order the chord holds them, so a different order within a chord is a mismatch too. A
// duration of 0 is the length of an event that no later note-off has given one.
struct ImportedEvent {
  int start;
  int duration;
  int track;
  std::vector<int> pitches;
  bool operator==(const ImportedEvent&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable events when a comparison
// fails, so it has to stay in the namespace of ImportedEvent.
void PrintTo(const ImportedEvent& event, std::ostream* out) {
  *out << "{" << event.start << " for " << event.duration << ", track " << event.track << ": "
       << testing::PrintToString(event.pitches) << "}";
}

// Keeps the order of the system's own event list, which the order tests rely on; nothing is sorted
// here.
std::vector<ImportedEvent> eventsOf(const SystemRecord& system) {
  std::vector<ImportedEvent> events;
  for (const ScoreEvent* event : system.events) {
    // The reference is good only until the next emplace_back, which may move the vector's
    // elements, so it is bound anew for each event.
    ImportedEvent& imported =
        events.emplace_back(ImportedEvent{event->start, event->duration, event->params.track.own, {}});
    for (const NoteRecord* note : event->chord.listenote) imported.pitches.push_back(note->pitch);
  }
  return events;
}

// Joins the events into the single track of a format 0 file. Each event carries its own delta,
// counted in file ticks from the event before it, so inserting one with a delta above 0 shifts all
// that follow.
SmfBytes format0(int division, std::initializer_list<SmfBytes> events) {
  return smfFile(0, division, {smfJoined(events)});
}

// Takes the way over a file because the test writer only writes to a path; the bytes read back can
// then go through importBytes like those of the other cases.
SmfBytes tinyMidiBytes(const std::vector<TinyMidiEvent>& events) {
  TempFolder folder;
  writeTinyMidiFile(folder.file("tiny.mid"), events);
  std::string bytes = readFile(folder.file("tiny.mid"));
  return SmfBytes(bytes.begin(), bytes.end());
}

// The C major chord of the test writer (480 ticks a quarter note), its
// notes released at the given ticks.
SmfBytes chordReleasedAt(int c, int e, int g) {
  // The three arguments are absolute ticks, not deltas. The releases are listed in the order C, E,
  // G even where G ends first, as in 480, 480, 240.
  const std::uint8_t pitches[] = {60, 64, 67};
  const int ends[] = {c, e, g};
  std::vector<TinyMidiEvent> events;
  for (std::uint8_t pitch : pitches) events.push_back({0, {0x90, pitch, 100}});
  for (int i = 0; i < 3; ++i) events.push_back({ends[i], {0x80, pitches[i], 0}});
  return tinyMidiBytes(events);
}

// At division 96 this note lasts one quarter, so it imports as an event of 960 ticks. Many tests
// add it so that the file holds a note with a known event at tick 0.
const SmfBytes kOneNote = smfJoined({smfNoteOn(0, 60), smfNoteOff(96, 60)});

// Each test writes its bytes to a file, imports it and looks at the resulting score. A test may
// import several times in a row: each import is expected to give a score that holds nothing of the
// one before, which is what lets the tables of cases run in one loop.
class MidiFileImportTest : public SolutionTest {
 protected:
  // Returns what the import returned. Callers assert on it before looking at the score, since
  // after a refusal the score is still the one from before.
  bool importBytes(const SmfBytes& bytes) {
    writeByteFile(path, bytes);
    return importStandardMidiFile(path);
  }
  // Looks the system up on each call. A reference kept from before an import must not be used
  // after it, as the import may have replaced the score.
  const SystemRecord& imported() { return *score().systems.at(0); }

  // Has to be declared before path, whose initializer calls folder.file; members are initialized
  // in the order of their declaration.
  TempFolder folder;
  std::string path = folder.file("song.mid");
};

// Chunk 16 plays six notes, one every 96 ticks; chunk 17, which shares the
// last track, starts a note at the second of them.
SmfBytes chunkBackInTimeOnTheSharedLastTrack() {
  // The first fifteen chunks are empty and only use up tracks 0 to 14.
  std::vector<SmfBytes> chunks(15);
  SmfBytes notes;
  // Only the first note has a delta of 0, so the starts are 0, 96 and so on up to 480 file ticks,
  // or 0, 960 up to 4800 in the score. None of the six gets a note-off, so their events last 0
  // unless another note gives them a length.
  for (int pitch = 60; pitch < 66; ++pitch) notes = smfJoined({notes, smfNoteOn(pitch == 60 ? 0 : 96, pitch)});
  chunks.push_back(notes);
  // Ticks count from 0 again in each chunk, so this note starts at 960 in the score, beside pitch
  // 61, and ends at 1920. Its note-off gives the shared event 960 ticks.
  chunks.push_back(smfJoined({smfNoteOn(96, 70), smfNoteOff(96, 70)}));
  return smfFile(1, 96, chunks);
}

// The first note-off gives the event its length. A later one at the same tick changes nothing,
// while one at another tick moves its note into an event of its own with the same start. With C
// and E released at 480 and G at 720, the event lasts 960 and G is split off with 1440.
TEST_F(MidiFileImportTest, NotesStartingTogetherInATrackShareAnEventThatLastsUntilTheFirstOfThemEnds) {
  struct Case {
    const char* name;
    SmfBytes file;
    std::vector<ImportedEvent> events;
  };
  // File ticks become score ticks by 960 / division, delta by delta and rounded down. At division
  // 7 a delta of 1 gives 137, so seven of them give 959, while one delta of 7 gives exactly 960.
  // With G released first at 240, the event is cut to 480; C and then E are split off at 960 each,
  // and they stay two events although they are equally long. In the last case the note ends at
  // 2013264000, which still fits an int, and the next would start at 3019896000, which does not.
  const Case cases[] = {
      {"a C major chord held 480 of 480 ticks", chordReleasedAt(480, 480, 480), {{0, 960, 0, {60, 64, 67}}}},
      {"G released 240 ticks after C and E",
       chordReleasedAt(480, 480, 720),
       {{0, 960, 0, {60, 64}}, {0, 1440, 0, {67}}}},
      {"G released before C and E",
       chordReleasedAt(480, 480, 240),
       {{0, 480, 0, {67}}, {0, 960, 0, {64}}, {0, 960, 0, {60}}}},
      {"running status, and a note-on of velocity 0 as the note-off",
       format0(480, {smfNoteOn(0, 60), smfEvent(0, {64, 100}), smfEvent(0, {67, 100}), smfEvent(480, {0x90, 60, 0}),
                     smfEvent(0, {64, 0}), smfEvent(0, {67, 0})}),
       {{0, 960, 0, {60, 64, 67}}}},
      {"a delta of 1 at division 96 is 10 ticks",
       format0(96, {smfNoteOn(1, 60), smfNoteOff(1, 60)}),
       {{10, 10, 0, {60}}}},
      {"seven deltas of 1 at division 7 are 959 ticks, one delta of 7 is 960",
       format0(7, {smfEvent(1, {0xB0, 7, 100}), smfEvent(1, {0xB0, 7, 100}), smfEvent(1, {0xB0, 7, 100}),
                   smfEvent(1, {0xB0, 7, 100}), smfEvent(1, {0xB0, 7, 100}), smfEvent(1, {0xB0, 7, 100}),
                   smfEvent(1, {0xB0, 7, 100}), smfNoteOn(0, 60), smfNoteOff(7, 60)}),
       {{959, 960, 0, {60}}}},
      {"a note-off of another channel ends nothing",
       format0(96, {smfNoteOn(0, 60), smfNoteOff(96, 60, 1), smfNoteOff(96, 60)}),
       {{0, 1920, 0, {60}}}},
      {"an orphan note-off is passed over",
       format0(96, {smfNoteOff(0, 60), smfNoteOn(0, 64), smfNoteOff(0, 60), smfNoteOff(96, 64)}),
       {{0, 960, 0, {64}}}},
      // Were 0xF8 skipped, 3C would be a note-on with the running status 0x90.
      {"0xF8 takes no data and becomes the running status",
       format0(96, {smfNoteOn(0, 60), smfEvent(0, {0xF8}), smfEvent(0, {60}), smfNoteOn(96, 62), smfNoteOff(0, 60),
                    smfNoteOff(96, 62)}),
       {{0, 960, 0, {60}}, {960, 960, 0, {62}}}},
      {"system-exclusive and meta events keep the running status",
       format0(96, {smfNoteOn(0, 60), smfEvent(0, {0xF0, 2, 0x7E, 0xF7}), smfMeta(0, 0x7F, {1}), smfEvent(0, {64, 100}),
                    smfNoteOff(96, 60), smfNoteOff(0, 64)}),
       {{0, 960, 0, {60, 64}}}},
      {"a later chunk on the shared last track joins the event at its start, however many come after it",
       chunkBackInTimeOnTheSharedLastTrack(),
       {{0, 0, 15, {60}},
        {960, 960, 15, {61, 70}},
        {1920, 0, 15, {62}},
        {2880, 0, 15, {63}},
        {3840, 0, 15, {64}},
        {4800, 0, 15, {65}}}},
      {"each chunk of a format 1 file is a track",
       smfFile(1, 96, {kOneNote, smfJoined({smfNoteOn(0, 64), smfNoteOff(48, 64)})}),
       {{0, 480, 1, {64}}, {0, 960, 0, {60}}}},
      {"four stray bytes before the header", smfJoined({{0, 1, 2, 3}, format0(96, {kOneNote})}), {{0, 960, 0, {60}}}},
      {"a delta of four bytes", format0(960, {smfEvent(0x0FFFFFFF, {0x90, 60, 100})}), {{0x0FFFFFFF, 0, 0, {60}}}},
      // 1048575 x 960 three times is past a 32-bit int.
      {"ticks add up in 64 bits, and nothing is placed past the score's last tick",
       format0(1, {smfNoteOn(0xFFFFF, 60), smfNoteOff(0xFFFFF, 60), smfNoteOn(0xFFFFF, 62)}),
       {{1006632000, 1006632000, 0, {60}}}},
  };
  // The trace names the case in a failure message, since the cases share the same assertions. A
  // refused import ends the whole test, as the later checks would read a score of an earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(importBytes(c.file));
    EXPECT_EQ(eventsOf(imported()), c.events);
    EXPECT_TRUE(soundImportedScore(score()));
  }
}

// Each event is placed as it is made, still without a length: behind the
// events of its start that last 0 and before those that have a length; an
// event split off another comes right after it.
TEST_F(MidiFileImportTest, EventsOfEqualStartAndLengthStandInTheOrderTheImportPlacesThem) {
  // A track of one note, its length in file ticks. The files here use division 480, so a length of
  // 480 becomes 960 in the score; a length of 0 puts the note-off at the tick of the note-on.
  auto note = [](int pitch, std::uint32_t length) {
    return smfJoined({smfNoteOn(0, pitch), smfNoteOff(length, pitch)});
  };
  // The first note-off comes at 240 and the second at 480, so pitch 60 keeps the event with 480
  // score ticks and 64 is split off with 960.
  const SmfBytes twoNotes = smfJoined({smfNoteOn(0, 60), smfNoteOn(0, 64), smfNoteOff(240, 60), smfNoteOff(240, 64)});
  struct Case {
    const char* name;
    std::vector<SmfBytes> tracks;
    std::vector<ImportedEvent> events;
  };
  // An event moves behind the shorter ones of its start when it gets its length, but not behind
  // equally long ones. In the split of a split, 64 is ended at 960 and again at 1920, which moves
  // it to a second event. Then 60 ends at 2880 and is split off the first event, moving past the
  // second. The last note-off takes 64 out of the second event into one of 2880 right behind it,
  // ahead of that of 60. The two events left without notes stay in the list.
  const Case cases[] = {
      {"across tracks, the later track first",
       {note(60, 480), note(64, 480), note(67, 480)},
       {{0, 960, 2, {67}}, {0, 960, 1, {64}}, {0, 960, 0, {60}}}},
      {"within a track, the note split off later first",
       {smfJoined({smfNoteOn(0, 60), smfNoteOn(0, 64), smfNoteOn(0, 67), smfNoteOff(240, 67), smfNoteOff(240, 60),
                   smfNoteOff(0, 64)})},
       {{0, 480, 0, {67}}, {0, 960, 0, {64}}, {0, 960, 0, {60}}}},
      {"a split of a split right after it, before an earlier split that moved past it",
       {smfJoined({smfNoteOn(0, 60), smfNoteOn(0, 64), smfNoteOff(480, 64), smfNoteOff(480, 64), smfNoteOff(480, 60),
                   smfNoteOff(0, 64)})},
       {{0, 960, 0, {}}, {0, 1920, 0, {}}, {0, 2880, 0, {64}}, {0, 2880, 0, {60}}}},
      {"a later track's event before one split off in an earlier track",
       {twoNotes, note(67, 480)},
       {{0, 480, 0, {60}}, {0, 960, 1, {67}}, {0, 960, 0, {64}}}},
      {"a shorter note first, whatever its track",
       {note(60, 240), note(64, 480), note(67, 120)},
       {{0, 240, 2, {67}}, {0, 480, 0, {60}}, {0, 960, 1, {64}}}},
      {"notes without length in the order of their tracks, before the others",
       {note(60, 0), note(64, 480), note(67, 0), note(71, 0)},
       {{0, 0, 0, {60}}, {0, 0, 2, {67}}, {0, 0, 3, {71}}, {0, 960, 1, {64}}}},
      {"a text's event lasts 0 as well", {smfText(0, 0x01, "a"), note(64, 0)}, {{0, 0, 0, {}}, {0, 0, 1, {64}}}},
      {"later starts stay later",
       {note(60, 480), smfJoined({smfNoteOn(240, 64), smfNoteOff(480, 64)})},
       {{0, 960, 0, {60}}, {480, 960, 1, {64}}}},
  };
  // All the files are of format 1 at division 480, so each element of tracks becomes a track of
  // its own, numbered from 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(importBytes(smfFile(1, 480, c.tracks)));
    EXPECT_EQ(eventsOf(imported()), c.events);
    EXPECT_TRUE(soundImportedScore(score()));
  }
}

// A note-off ends the note of its pitch and channel in the latest event of
// its track that holds one, even a note already ended.
// Chunks 16 and 17, which share the last track: a note-on in the one, its
// note-off in the other.
SmfBytes noteAcrossTheSharedLastTrack() {
  // Fifteen empty chunks push the two that matter onto the last track. The second counts its ticks
  // from 0 again, so the note-off at 96 falls 960 score ticks after the note-on.
  std::vector<SmfBytes> chunks(15);
  chunks.push_back(smfNoteOn(0, 60));
  chunks.push_back(smfNoteOff(96, 60));
  return smfFile(1, 96, chunks);
}

// The channel decides which note is ended, so these cases compare pairs of pitch and channel,
// which ImportedEvent does not hold.
TEST_F(MidiFileImportTest, ANoteOffEndsTheLatestNoteOfItsPitchAndChannel) {
  using Notes = std::vector<std::pair<int, int>>;  // pitch, channel
  using Event = std::tuple<int, int, Notes>;       // start, duration
  struct Case {
    const char* name;
    SmfBytes file;
    std::vector<Event> events;
  };
  // In the first case the notes start at 0 and 960. The note-off at 1920 gives the second 960
  // ticks; the one at 2880 finds that same note again and moves it to a new event of 1920, leaving
  // its old event empty and the first note still without a length. A length of 0 counts as not yet
  // ended: a note released at its own start gets its length from the next note-off, with no split.
  const Case cases[] = {
      {"overlapping notes of one pitch: the later ends, then ends again",
       format0(96, {smfNoteOn(0, 60), smfNoteOn(96, 60), smfNoteOff(96, 60), smfNoteOff(96, 60)}),
       {{0, 0, {{60, 0}}}, {960, 960, {}}, {960, 1920, {{60, 0}}}}},
      {"one pitch twice in a chord",
       format0(96, {smfNoteOn(0, 60), smfNoteOn(0, 60), smfNoteOff(96, 60), smfNoteOff(96, 60), smfNoteOff(96, 60)}),
       {{0, 960, {{60, 0}}}, {0, 1920, {}}, {0, 2880, {{60, 0}}}}},
      {"a note-on of velocity 0 ends the note of its channel only",
       format0(96,
               {smfNoteOn(0, 60, 100, 0), smfNoteOn(0, 60, 100, 1), smfNoteOn(96, 60, 0, 1), smfNoteOff(96, 60, 0)}),
       {{0, 960, {{60, 1}}}, {0, 1920, {{60, 0}}}}},
      {"past the events of other notes",
       format0(96, {smfNoteOn(0, 60), smfNoteOn(96, 62), smfNoteOn(96, 64, 100, 3), smfNoteOff(96, 60)}),
       {{0, 2880, {{60, 0}}}, {960, 0, {{62, 0}}}, {1920, 0, {{64, 3}}}}},
      {"a note ended where it starts is the latest, and the next note-off gives it its length",
       format0(96, {smfNoteOn(0, 60), smfNoteOn(96, 60), smfNoteOff(0, 60), smfNoteOff(96, 60)}),
       {{0, 0, {{60, 0}}}, {960, 960, {{60, 0}}}}},
      {"each of two notes in turn",
       format0(96, {smfNoteOn(0, 60), smfNoteOff(96, 60), smfNoteOn(96, 60), smfNoteOff(96, 60)}),
       {{0, 960, {{60, 0}}}, {1920, 960, {{60, 0}}}}},
      {"not a note of another track",
       smfFile(1, 96, {smfNoteOn(0, 60), smfJoined({smfNoteOff(96, 60), smfNoteOn(0, 62), smfNoteOff(96, 62)})}),
       {{0, 0, {{60, 0}}}, {960, 960, {{62, 0}}}}},
      {"a note of the chunk before on the same track", noteAcrossTheSharedLastTrack(), {{0, 960, {{60, 0}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(importBytes(c.file));
    std::vector<Event> events;
    // Starts and durations alone would not tell which of two notes of one pitch was ended, so the
    // channel goes in beside each pitch.
    for (const ScoreEvent* event : imported().events) {
      Notes notes;
      for (const NoteRecord* n : event->chord.listenote) notes.emplace_back(n->pitch, n->params.chan.own);
      events.emplace_back(event->start, event->duration, notes);
    }
    EXPECT_EQ(events, c.events);
  }
}

// Channel and velocity differ from the 0 and 100 that the other cases use, so a fixed value in the
// import would show.
TEST_F(MidiFileImportTest, ANoteKeepsItsChannelAndVelocityAsItsOwn) {
  ASSERT_TRUE(importBytes(format0(96, {smfNoteOn(0, 60, 37, 5), smfNoteOff(96, 60, 5)})));
  // Asserted, not expected, because the next line takes the event at index 0.
  ASSERT_EQ(imported().events.count(), 1);
  const NoteRecord& note = *imported().events.at(0)->chord.listenote.at(0);
  EXPECT_EQ(note.params.chan.own, 5);
  EXPECT_EQ(note.params.vol.own, 37);
}

// Two tracks with notes give two entries of 0 in voice, and the other fourteen stay at -1.
TEST_F(MidiFileImportTest, TheScoreIsNamedAfterTheFileAndPlaysTheImportedSystemThenTheEndMarker) {
  // Copied before the import, since the score it comes from may be gone afterwards; the imported
  // score must end with a system of the same name.
  const std::string endMarker = score().systems.at(0)->name;
  ASSERT_TRUE(importBytes(smfFile(1, 96, {kOneNote, kOneNote})));
  EXPECT_EQ(score().name, "song");
  ASSERT_EQ(score().systems.count(), 2);
  // Compared with the translation of the name, not with the English words, so the test holds in
  // whatever language it runs.
  EXPECT_EQ(imported().name, wxGetTranslation("Import Midi").utf8_string());
  EXPECT_EQ(imported().imported, 1);
  EXPECT_EQ(score().systems.at(1)->name, endMarker);
  EXPECT_EQ(playOrder(score()), (std::vector<int>{0, 1}));
  EXPECT_EQ(score().voice, (std::array<int, 16>{0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(score().playmode[0], 1);
}

// A first track of tempo and texts only is common: the tracks that hold
// the notes are the ones drawn.
TEST_F(MidiFileImportTest, EveryTrackWithNotesIsDrawnOnTheStaffOfItsRange) {
  // The note tracks overlap on purpose of the check: 49 to 72 has its middle at 60.5 and is
  // expected to give 0, while 40 to 79 has its middle at 59.5 and is expected to give 3, although
  // it reaches higher than the other.
  const SmfBytes conductor = smfJoined({smfText(0, 0x03, "Tempo")});
  const SmfBytes upper = smfJoined({smfNoteOn(0, 72), smfNoteOff(96, 72), smfNoteOn(0, 49), smfNoteOff(96, 49)});
  const SmfBytes lower = smfJoined({smfNoteOn(0, 40), smfNoteOff(96, 40), smfNoteOn(0, 79), smfNoteOff(96, 79)});
  ASSERT_TRUE(importBytes(smfFile(1, 96, {conductor, upper, lower})));
  EXPECT_EQ(score().display, (std::array<int, 16>{0, 0, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

// Texts of one field are joined with " / ", while a marker is added in parentheses after a space.
TEST_F(MidiFileImportTest, TextsNameTheEventAtTheirTickTheCopyrightAndTheTracks) {
  // Track name and instrument name both go to the name of the track, hence "Piano / Gränd". The
  // byte 0xE4 is the ISO 8859-1 form of ä and has to arrive as UTF-8.
  const SmfBytes names = smfJoined({smfText(0, 0x02, "c1"), smfText(0, 0x02, "c2"), smfText(0, 0x03, "Piano"),
                                    smfMeta(0, 0x04, {'G', 'r', 0xE4, 'n', 'd'})});
  // The text with a zero byte in it ends there, so only its "x" is kept.
  const SmfBytes texts = smfJoined({smfText(0, 0x03, "Bass"), smfText(0, 0x01, "a"), smfText(0, 0x05, "b"),
                                    smfText(0, 0x06, "m"), smfMeta(0, 0x01, {'x', 0, 'y'}), kOneNote});
  ASSERT_TRUE(importBytes(smfFile(1, 96, {names, texts})));
  EXPECT_EQ(score().copyright, "c1 / c2");
  EXPECT_EQ(score().trackNames[0], "Piano / Gr\u00E4nd");
  EXPECT_EQ(score().trackNames[1], "Bass");
  ASSERT_EQ(eventsOf(imported()), (std::vector<ImportedEvent>{{0, 960, 1, {60}}}));
  EXPECT_EQ(imported().events.at(0)->name, "a / b (m) / x");
}

// A meta event's text and a field joined from several take at most 1024
// characters; one byte of the file is one character.
TEST_F(MidiFileImportTest, TextsAreCutAtTheLimitOfTheirField) {
  // Six characters past the limit of 1024, so both a missing cut and one at the wrong place show.
  const std::string long1030(1030, 'n');
  // 1024 characters but 2048 bytes in UTF-8: a cut that counted bytes would leave half of them.
  std::string umlauts;
  for (int i = 0; i < 1024; ++i) umlauts += "\u00E4";
  struct Case {
    const char* name;
    int type;
    std::vector<std::string> texts;
    std::string field;
  };
  const Case cases[] = {
      {"a track name", 0x03, {long1030}, std::string(1024, 'n')},
      {"copyrights joined, the last past a full field",
       0x02,
       {std::string(1000, 'c'), std::string(100, 'd'), "e"},
       std::string(1000, 'c') + " / " + std::string(21, 'd')},
      {"a marker", 0x06, {long1030}, "(" + std::string(1023, 'n')},
      {"a text of ISO 8859-1 characters", 0x01, {std::string(1030, '\xE4')}, umlauts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmfBytes track;
    for (const std::string& text : c.texts) track = smfJoined({track, smfText(0, c.type, text)});
    ASSERT_TRUE(importBytes(format0(96, {track, kOneNote})));
    // Texts and markers have no field of the score; they name the event at tick 0, which kOneNote
    // shares and which is therefore the first.
    const std::string& field = c.type == 0x02   ? score().copyright
                               : c.type == 0x03 ? score().trackNames[0]
                                                : imported().events.at(0)->name;
    EXPECT_EQ(field, c.field);
  }
}

// What counts as before the first note is the order in the file, not the tick. In the format 1
// case the tempo of 400000 stands at tick 960, past the start of the note, but its chunk is read
// earlier, so it replaces the 600000 as the tempo of the system.
TEST_F(MidiFileImportTest, ATempoBeforeTheFirstNoteIsTheSystemsAndAfterItTheChordsAtItsTick) {
  // Microseconds a quarter note take three bytes in the file, the highest first.
  auto tempo = [](std::uint32_t delta, std::uint32_t microseconds) {
    return smfMeta(delta, 0x51, smfBigEndian(microseconds, 3));
  };
  struct Case {
    const char* name;
    SmfBytes file;
    int systemTempo;
    std::vector<std::pair<int, int>> chordTempos;  // start, microseconds a quarter
  };
  // After the first note, a tempo makes an event at its tick if there is none: the second case
  // gets one at 960 without a note that carries the 400000. Events without a tempo of their own
  // show 1000000. The third tempo falls far beyond what an int holds once its tick is multiplied
  // by 960, so it leaves neither an event nor a change of the system.
  const Case cases[] = {
      {"before the first note", format0(96, {tempo(0, 400000), kOneNote}), 400000, {{0, 1000000}}},
      {"after the first note",
       format0(96, {smfNoteOn(0, 60), tempo(96, 400000), smfNoteOff(0, 60)}),
       1000000,
       {{0, 1000000}, {960, 400000}}},
      {"past the score's last tick", format0(1, {kOneNote, tempo(0xFFFFFFF, 400000)}), 1000000, {{0, 1000000}}},
      {"in the tempo map of a format 1 file",
       smfFile(1, 96, {smfJoined({tempo(0, 600000), tempo(96, 400000)}), kOneNote}),
       400000,
       {{0, 1000000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(importBytes(c.file));
    const TempoRecord& system = imported().tuning.tempo;
    // The bounds stay at -1 whether or not the file sets a tempo.
    EXPECT_EQ(std::tuple(system.microsecperquarter, system.min, system.max), std::tuple(c.systemTempo, -1, -1));
    std::vector<std::pair<int, int>> chordTempos;
    for (const ScoreEvent* event : imported().events)
      chordTempos.emplace_back(event->start, event->chord.tuning.tempo.microsecperquarter);
    EXPECT_EQ(chordTempos, c.chordTempos);
  }
}

TEST_F(MidiFileImportTest, SignaturesSetTheSystemAndThoseItCannotHoldAreIgnored) {
  // The denominator is stored as a power of two: 3 stands for 2 to the 3rd, or 8.
  const SmfBytes sixEight = smfMeta(0, 0x58, {6, 3, 36, 8});
  struct Case {
    const char* name;
    SmfBytes metas;
    // actif, microseconds a quarter, numerator, denominator, numerator sum, key, mode
    std::tuple<int, int, int, int, int, int, int> tempoAndKey;
  };
  // What the system shows when no signature took effect: inactive, 4/4 and a numerator sum of 0. A
  // refused signature must leave every one of these values, not just the one it names.
  const auto untouched = std::tuple{0, 1000000, 4, 4, 0, 0, 0};
  const auto sixEightSet = std::tuple{1, 1000000, 6, 8, 6, 0, 0};
  // The bytes 07 A1 20 are 500000. Numerator and key are signed bytes, so 0x80 is -128 and 0xFD is
  // -3, three flats. The key signature alone leaves the first value at 0, while a tempo or a time
  // signature sets it to 1.
  const Case cases[] = {
      {"a tempo", smfMeta(0, 0x51, {0x07, 0xA1, 0x20}), {1, 500000, 4, 4, 0, 0, 0}},
      {"6/8", sixEight, sixEightSet},
      {"three flats, minor", smfMeta(0, 0x59, {0xFD, 1}), {0, 1000000, 4, 4, 0, -3, 1}},
      {"a tempo of 0", smfMeta(0, 0x51, {0, 0, 0}), untouched},
      {"a denominator of 2 to the 7th", smfMeta(0, 0x58, {3, 7, 24, 8}), untouched},
      {"a numerator of 0", smfMeta(0, 0x58, {0, 2, 24, 8}), untouched},
      {"a numerator of -128", smfMeta(0, 0x58, {0x80, 2, 24, 8}), untouched},
      // After a longer meta event whose bytes a short one must not reuse.
      {"a tempo of two bytes", smfJoined({sixEight, smfMeta(0, 0x51, {0x07, 0xA1})}), sixEightSet},
      {"a time signature of one byte", smfMeta(0, 0x58, {3}), untouched},
      {"a key signature of one byte", smfJoined({sixEight, smfMeta(0, 0x59, {2})}), sixEightSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(importBytes(format0(96, {c.metas, kOneNote})));
    const TempoRecord& tempo = imported().tuning.tempo;
    EXPECT_EQ(std::tuple(static_cast<int>(tempo.actif), tempo.microsecperquarter, tempo.numerateur[0],
                         tempo.denominateur, tempo.numeratorSum, imported().key, imported().mode),
              c.tempoAndKey);
  }
}

TEST_F(MidiFileImportTest, WhatIsPassedOverIsLoggedOncePerKindWithItsCount) {
  // All 128 pitches start at tick 0 and fill one chord, so the further note-on of 60 in the file
  // has no place in it.
  SmfBytes fullChord;
  for (int pitch = 0; pitch < 128; ++pitch) {
    const SmfBytes note = smfNoteOn(0, pitch);
    fullChord.insert(fullChord.end(), note.begin(), note.end());
  }
  // The first note-off comes before any event exists and is counted apart from the last three,
  // which meet a full chord but on channel 1, where no note was started. The two sequence numbers
  // differ in value and still count as one kind.
  const SmfBytes file = format0(96, {smfNoteOff(0, 60), smfMeta(0, 0x00, {0, 1}), smfMeta(0, 0x00, {0, 2}), fullChord,
                                     smfNoteOn(0, 60), smfNoteOff(0, 1, 1), smfNoteOff(0, 2, 1), smfNoteOff(0, 3, 1)});
  LogCapture log;
  ASSERT_TRUE(importBytes(file));
  // Each kind's words, then its whole line with the count.
  const std::pair<const char*, const char*> logged[] = {
      {"sequence number", "2 sequence numbers of a MIDI file type 2 not processed"},
      {"with no event", "1 note-off with no event"},
      {"with no note-on event", "3 note-offs with no note-on event"},
      {"chord of", "1 note not loaded: chord of 128 notes full"},
  };
  // The count for the kind shows that there is no second line of it, and the count for the line
  // shows that the one there has the right number.
  for (auto [kind, line] : logged) {
    SCOPED_TRACE(line);
    EXPECT_EQ(log.count(wxLOG_Warning, kind), 1);
    EXPECT_EQ(log.count(wxLOG_Warning, line), 1);
  }
  EXPECT_EQ(log.count(wxLOG_Error, ""), 0);
}

// A note whose event must split when the system is full stays in its event.
TEST_F(MidiFileImportTest, ASystemTakesAtMost8000EventsAndTheRestIsLoggedOnce) {
  // These two share the event at tick 0; the loop then adds kCapacity notes one file tick apart,
  // each needing an event of its own. That is one event more than fits, so the last note is lost.
  SmfBytes notes = smfJoined({smfNoteOn(0, 61), smfNoteOn(0, 64)});
  const SmfBytes next = smfNoteOn(1, 60);
  for (int i = 1; i <= ScoreEventList::kCapacity; ++i) notes.insert(notes.end(), next.begin(), next.end());
  LogCapture log;
  // Pitch 61 ends first and gives the event its length. 64 ends one tick later and would need a
  // split, which the full system refuses: with the lost note that makes the 2 of the message, and
  // the chord still holds both notes.
  ASSERT_TRUE(importBytes(format0(96, {notes, smfNoteOff(0, 61), smfNoteOff(1, 64)})));
  ASSERT_EQ(imported().events.count(), ScoreEventList::kCapacity);
  const ScoreEvent& first = *imported().events.at(0);
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(first.chord.listenote.count(), 2);
  EXPECT_EQ(log.count(wxLOG_Warning, "system of"), 1);
  EXPECT_EQ(log.count(wxLOG_Warning, "2 events not loaded: system of 8000 events full"), 1);
  EXPECT_TRUE(soundImportedScore(score()));
}

// The seventeen notes start together without note-offs, so each track has one event, and the last
// two chunks meet in one chord: sixteen events in all.
TEST_F(MidiFileImportTest, ChunksPastTheSixteenthShareTheLastTrackAndItsName) {
  std::vector<SmfBytes> chunks;
  for (int chunk = 0; chunk < 17; ++chunk)
    chunks.push_back(smfJoined({smfText(0, 0x03, "t" + std::to_string(chunk)), smfNoteOn(0, 40 + chunk)}));
  LogCapture log;
  ASSERT_TRUE(importBytes(smfFile(1, 96, chunks)));
  ASSERT_EQ(imported().events.count(), 16);
  for (const ScoreEvent* event : imported().events) {
    std::vector<int> pitches;
    for (const NoteRecord* note : event->chord.listenote) pitches.push_back(note->pitch);
    const int track = event->params.track.own;
    // Chunk n plays pitch 40 + n, so the last track holds 55 of chunk 15 and 56 of chunk 16.
    const std::vector<int> expected = track < 15 ? std::vector<int>{40 + track} : std::vector<int>{55, 56};
    EXPECT_EQ(pitches, expected);
  }
  EXPECT_EQ(score().trackNames[15], "t15 / t16");
  EXPECT_EQ(log.count(wxLOG_Warning, ""), 0);
  // Sixteen zeros: here no track is left at -1.
  EXPECT_EQ(score().voice, (std::array<int, 16>{}));
}

TEST_F(MidiFileImportTest, AFileThatCannotBeImportedLeavesTheScoreAsItWas) {
  const SmfBytes good = format0(96, {kOneNote});
  // The file contents of the cases are strings, with no value standing for a file that does not
  // exist.
  auto text = [](const SmfBytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  // Two tracks, the first a chunk whose length says `length`.
  const SmfBytes oneNoteChunk = smfChunk("MTrk", kOneNote);
  // Writes the chunk's tag and length by hand, so that the length can disagree with the body that
  // follows. The header says two tracks, which oneNoteChunk completes.
  auto twoTracks = [&](std::uint32_t length, const SmfBytes& body) {
    return smfJoined({smfHeader(1, 2, 96), {'M', 'T', 'r', 'k'}, smfBigEndian(length, 4), body, oneNoteChunk});
  };
  // A text as long as the chunk after it, which a third stands in for.
  const SmfBytes textOverNextChunk =
      smfJoined({{0x00, 0xFF, 0x01}, smfVariableLength(static_cast<std::uint32_t>(oneNoteChunk.size()))});
  // Several cases sit just past what the import accepts elsewhere: five stray bytes where four are
  // skipped, and a delta of five bytes where four are read. The two cases on chunk lengths have
  // all their bytes within the file, so a check against the end of the file alone would not refuse
  // them; the length of the chunk has to be the limit.
  const std::vector<UnreadableFile> files = {
      {"missing file", std::nullopt},
      {"empty file", ""},
      {"five stray bytes before the header", text(smfJoined({{0, 1, 2, 3, 4}, good}))},
      {"a header of 7 bytes", text(smfJoined({smfChunk("MThd", {0, 0, 0, 1, 0, 96, 0}), smfChunk("MTrk", kOneNote)}))},
      {"format 2", text(smfFile(2, 96, {kOneNote}))},
      {"SMPTE time division", text(smfFile(0, 0xE728, {kOneNote}))},
      {"division 0", text(smfFile(0, 0, {kOneNote}))},
      {"no track", text(smfFile(0, 96, {}))},
      {"a missing track", text(smfJoined({smfHeader(1, 2, 96), smfChunk("MTrk", kOneNote)}))},
      {"another chunk in a track's place", text(smfJoined({smfHeader(0, 1, 96), smfChunk("MTrx", kOneNote)}))},
      {"a track cut short", text(SmfBytes(good.begin(), good.end() - 2))},
      {"a data byte without running status", text(format0(96, {smfEvent(0, {60, 100})}))},
      {"a delta of five bytes", text(format0(96, {SmfBytes{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}}))},
      {"a status byte for a data byte", text(format0(96, {smfEvent(0, {0x90, 60, 0x90})}))},
      {"a meta event longer than the file", text(format0(96, {smfEvent(0, {0xFF, 0x01, 0x7F, 'a'})}))},
      {"a track's last event past its chunk's length",
       text(twoTracks(static_cast<std::uint32_t>(kOneNote.size() - 1), kOneNote))},
      {"a text running on over the next chunk",
       text(smfJoined(
           {twoTracks(static_cast<std::uint32_t>(textOverNextChunk.size()), textOverNextChunk), oneNoteChunk}))},
  };
  // The import is passed as a function, so these files go through the same call as importBytes and
  // not through the locked import.
  expectUnreadableFilesLeaveTheRecord(path, files, currentSolution->score, *full_score::make(2, 3), clonePartition,
                                      importStandardMidiFile);
}

// Lists the folder itself without its subfolders, and only names ending in ".mid" in lower case. A
// folder that does not exist throws, which fails the test as an empty one does through its
// assertion.
std::vector<std::string> midiFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".mid") files.push_back(entry.path().string());
  // A directory is listed in no fixed order; sorting makes each run import the files in the same
  // one.
  std::sort(files.begin(), files.end());
  return files;
}

// The closing slash is needed, as the tests append file names directly.
const std::string kOpenMsx = "/usr/share/games/openttd/baseset/openmsx/";
const std::string kBlupi = "/usr/share/planetblupi/music/";

// Installed by scripts/install-deps: 17 chunks, Latin-1 names, divisions of
// 96 to 480, and files of far more than 8000 events.
TEST_F(MidiFileImportTest, EveryMidiFileOfTheDebianPackagesImportsWithinTheScoresLimits) {
  // Each file is imported over the score of the one before it, with no reset between them.
  for (const std::string& folder : {kOpenMsx, kBlupi}) {
    const std::vector<std::string> files = midiFilesIn(folder);
    ASSERT_FALSE(files.empty()) << folder;
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      // A new capture for each file, so that the counts below belong to that file alone.
      LogCapture log;
      ASSERT_TRUE(importStandardMidiFile(file));
      EXPECT_TRUE(soundImportedScore(score()));
      EXPECT_GT(imported().events.count(), 0);
      EXPECT_EQ(log.count(wxLOG_Error, ""), 0);
      // At most one, since a file whose events fit logs no such line.
      EXPECT_LE(log.count(wxLOG_Warning, "system of"), 1);
      // A full system is said once: the compile that follows finds no room
      // for the fillers of its empty measures, and does not say it again.
      UsedChannels used{};
      // Compiles the score just imported, with the capture still open, so the count that follows
      // covers the import and the compile together.
      compileScore(used);
      EXPECT_EQ(log.count(wxLOG_Message, "Too many events"), 0);
    }
  }
}

TEST_F(MidiFileImportTest, RealFilesKeepTheirTrackNamesAndTheirFirst8000Events) {
  // The name shows that folder and extension are dropped, and the track name that 0xE5 of ISO
  // 8859-1 arrives as UTF-8.
  ASSERT_TRUE(importStandardMidiFile(kOpenMsx + "coconut_run2.mid"));
  EXPECT_EQ(score().trackNames[1], "Sp\u00E5r 1");
  EXPECT_EQ(score().name, "coconut_run2");
  ASSERT_TRUE(importStandardMidiFile(kOpenMsx + "busy_schedule.mid"));
  EXPECT_EQ(score().trackNames[15], "MIDI Ch. 15 / MIDI Ch. 16") << "the 17th chunk shares the last track";
  // Opened after the first two imports, so that only the lines of the last file are counted.
  LogCapture log;
  ASSERT_TRUE(importStandardMidiFile(kBlupi + "music009.mid"));
  EXPECT_EQ(imported().events.count(), ScoreEventList::kCapacity);
  EXPECT_EQ(log.count(wxLOG_Warning, "events not loaded: system of 8000 events full"), 1);
}

// Covers a refused and then a successful import through the locked call. The flag is cleared
// first, so the 1 at the end can only come from the second import.
TEST_F(MidiFileImportTest, TheLockedImportInstallsANewScoreAndAsksForItsTreeOnlyWhenItImported) {
  score().treeRebuildPending = 0;
  // Kept for its address alone: a refused import must leave the very same score in place, so even
  // an equal copy would fail the comparison.
  const TavuPartition* before = currentSolution->score.get();
  writeFile(path, "not a MIDI file");
  EXPECT_FALSE(importMidiFileLocked(path));
  EXPECT_EQ(currentSolution->score.get(), before);
  EXPECT_EQ(score().treeRebuildPending, 0);
  // A refused file must not leave the engine stopped.
  EXPECT_TRUE(currentSolution->engineReady);

  writeByteFile(path, format0(96, {kOneNote}));
  EXPECT_TRUE(importMidiFileLocked(path));
  EXPECT_EQ(score().name, "song");
  EXPECT_EQ(score().treeRebuildPending, 1);
}

// Flags, on the thread that logs, that the import refused its file.
class RefusalFlag : public wxLog {
 public:
  // SetActiveTarget returns the target it replaces, which is kept for the destructor to put back.
  // Without that, wxLog would go on logging to a destroyed object.
  RefusalFlag() : previous_(wxLog::SetActiveTarget(this)) {}
  ~RefusalFlag() override { wxLog::SetActiveTarget(previous_); }
  // Atomic because one thread sets it while logging and another polls it.
  std::atomic<bool> refused{false};

 protected:
  // Only errors count as a refusal; warnings and messages are dropped without a trace while this
  // target is active.
  void DoLogTextAtLevel(wxLogLevel level, const wxString&) override {
    if (level == wxLOG_Error) refused = true;
  }

 private:
  // Not owned, only put back as the active target.
  wxLog* previous_;
};

// The MIDI input holds the processors' mutex until the import has refused
// its file: an import that paused the engine before reading would wait for
// it in vain.
TEST_F(MidiFileImportTest, TheLockedImportReadsTheFileBeforeItPausesTheEngine) {
  writeFile(path, "MThd but no header");
  // Declared before the future on purpose of its lifetime: a future from std::async waits for its
  // task when destroyed, and locals are destroyed in reverse order, so the flag and the promise
  // outlive the thread that uses them.
  RefusalFlag flag;
  std::promise<void> held;
  std::future<bool> refusedWhileHeld = std::async(std::launch::async, [&] {
    // Locked and unlocked within this task, as a mutex must be released by the thread that took
    // it.
    processorMutex.lock();
    held.set_value();
    // The deadline keeps an import that waits for the mutex from hanging the test: after 10
    // seconds the mutex is released, the import goes on, and the task returns false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.refused && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read before the unlock. Afterwards a waiting import could run on and set the flag, and a
    // refusal that came too late would pass for one in time.
    const bool refused = flag.refused;
    processorMutex.unlock();
    return refused;
  });
  // The import may start only once the mutex is surely held; otherwise it could finish before the
  // other thread takes it, and the test would not show the order.
  held.get_future().wait();
  EXPECT_FALSE(importMidiFileLocked(path));
  EXPECT_TRUE(refusedWhileHeld.get());
}

}  // namespace

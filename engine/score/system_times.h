#pragma once
// What the chaining of the voices and the layout in lines read, and the
// chaining writes, of every event of a system, packed in one array apart
// from the events. The events are some hundred bytes each and lie apart in
// memory: walks over them, each waiting on memory at every event, cost more
// than the compile itself. The compile fills the array as it passes each
// event, the layout, the four voice walks and their look-aheads for overlaps
// and legato successors work on it, one pass writes what the walks wrote
// back into the events, and the rhythm synthesis tells from it which
// systems it must write again.
//
// The thread that holds the engine lock pair; one compile at a time.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/records/partition.h"
#include "engine/score/score_position.h"

// What the chaining writes of an event, as the event holds it; in an
// entry, they start as the event holds them.
struct ChainedFields {
  int nrIndex = 0;
  int debutPremierNrIndexSuivant = 0;
  int arret = 0;
  int nbNote = 0;
  int nbTickSynthese = 0;
  int nbDebordementMesureSynthese = 0;
  int arretAffichageSynthese = 0;
  std::uint8_t premierNrIndex = 0;
  std::uint8_t tempoPoint = 0;
  std::uint8_t markFlags = 0;
  std::uint8_t hasGraceNote = 0;
  std::uint8_t isOff = 0;
  bool operator==(const ChainedFields&) const = default;
};

// What the chaining reads and writes of an event; bytes after ints, so
// that an entry wastes little on padding.
struct ChainEvent : ChainedFields {
  // Read from the compiled event.
  int start = 0;
  int duration = 0;
  int playedBy = kNoVoice;    // the voice that may stop on it
  int trackVoice = kNoVoice;  // the voice of its track, played or not
  int nrEvenement = 0;
  int nrTick = 0;
  int nrTickDebutMesure = 0;
  int nbTickEvenement = 0;
  int slurTicks = 0;
  int noteCount = 0;
  int beatLength = 0;  // of the compiled beat
  int beatsPerMeasure = 0;
  // Read by the layout in lines.
  int nrMesure = 0;
  int nbDebordementMesureEvenement = 0;
  const TempoRecord* tempo = nullptr;  // the event's own
  // The start of the first later entry that its voice may stop on and
  // that starts after it, when `hasLaterStart`.
  int laterStartOfVoice = 0;
  // Read from the compiled event.
  std::uint8_t gracenote = 0;
  std::uint8_t lineBreak = 0;  // its text asks for a new line
  std::uint8_t hasLaterStart = 0;
};

// What the rhythm synthesis reads of an event besides its entry, read with
// it: a recompile tells the systems it must write again without going back
// to the events.
struct SynthesisRead {
  const ScoreEventGroup* voiceGroup = nullptr;
  const ScoreEventGroup* staffGroup = nullptr;
  // Of the compiled beat, besides the entry's.
  int denominateur = 0;
  std::array<int, 3> numerateur{};
  int simpleMeter = 0;
  std::uint8_t displayed = 0;
};

// An event's chained fields, read and written.
ChainedFields chainedFieldsOf(const ScoreEvent& event);
void setChainedFields(ScoreEvent& event, const ChainedFields& fields);

struct SystemTimes {
  SystemRecord* system = nullptr;
  std::vector<ChainEvent> events;  // in the system's list order
  // What each event held of the chained fields when its entry was read: the
  // write back leaves alone, unvisited, an event the chaining did not
  // change, as after most recompiles most are.
  std::vector<ChainedFields> held;
  std::vector<SynthesisRead> synthesisRead;  // none while no synthesis runs
  // Per entry, bit v: voice v may stop on it; bit 4 + v: its track is voice
  // v's. A walk skips what is not its voice's without reading the entries.
  std::vector<std::uint8_t> voices;
  int lastWithNotes = -1;  // the last event with a note, -1 none
  // Starts never go back; else an entry's later start stands for nothing.
  bool inTimeOrder = true;
};

// The bits of SystemTimes::voices that concern `voice` (0-3).
constexpr std::uint8_t voiceBits(int voice) { return static_cast<std::uint8_t>((1u << voice) | (16u << voice)); }

// `times` made the entries of `system`, one for each of its events.
void startSystemTimes(SystemRecord& system, SystemTimes& times);
// The entry at `index` of one compiled event of the loaded score, what the
// event holds of the chained fields and what the synthesis reads of it.
// The entry's group, head mark, tempo point, grace notes and note count
// start again at every compile; the rest start as the event holds them.
void readChainEvent(const ScoreEvent& event, SystemTimes& times, int index);
// The voices, the later starts and the last event with a note, once every
// entry is read.
void summariseSystemTimes(SystemTimes& times);
// Every event of `system` read into `times`, keeping its storage.
void readSystemTimes(SystemRecord& system, SystemTimes& times);
// What the chaining writes, from `times` back into those of its system's
// events that do not hold it already.
void writeSystemTimes(const SystemTimes& times);

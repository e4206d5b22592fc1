#pragma once
// The score document: systems of time-ordered events (one chord each), the
// play order of the systems, the texts, the track assignments and the four
// voices' positions.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/records/curves_programmes.h"
#include "engine/records/note_chord.h"

// One piece of the rhythm synthesis of an event; filled by the layout.
struct ScoreEventPiece {
  int pieceTicks = 0;
  int pieceStart = 0;
  int measureIndex = 0;
  int valueCode = 0;
  std::uint8_t isRest = 0;
  std::array<int, 4> beamsToNext{};
  std::array<int, 4> beamsFromPrevious{};
  int slotWidth = 0;
  int tieMark = 0;
};

// The pieces of a group: the first few inline, as most groups need no
// more, the others in a block made the first time the group grows past them
// and kept for later layouts. A piece never moves once placed, so the
// synthesis may hold on to one while it adds more to its group.
class GroupPieces {
 public:
  static constexpr int kCapacity = 16;
  static constexpr int kInline = 2;

  ScoreEventPiece& operator[](int index) { return index < kInline ? inline_[index] : (*more_)[index - kInline]; }
  const ScoreEventPiece& operator[](int index) const {
    return index < kInline ? inline_[index] : (*more_)[index - kInline];
  }
  // The piece at `index` (below kCapacity), its room made if need be.
  ScoreEventPiece& place(int index) {
    if (index >= kInline && !more_) more_ = std::make_unique<std::array<ScoreEventPiece, kCapacity - kInline>>();
    return (*this)[index];
  }

 private:
  std::array<ScoreEventPiece, kInline> inline_{};
  std::unique_ptr<std::array<ScoreEventPiece, kCapacity - kInline>> more_;
};

struct ScoreEventGroup {
  int count = 0;
  GroupPieces pieces;
};

struct ScoreEvent {
  ChordRecord chord;
  int start = 0;  // ticks from the start of the system; -1: placed by the compiled measure, unit and tick
  int duration = 0;
  std::uint8_t gracenote = 0;
  std::string name;
  ItemParams params;
  // Put in by the compiler so that a measure without events is laid out:
  // not the player's, neither saved nor shown in the tree.
  std::uint8_t measureFiller = 0;
  // Compiled.
  int nrSysteme = 0;
  int nrEvenement = 0;  // always the event's index in its list
  int nrUniteSysteme = 0;
  int nrMesure = 0;
  int nrUnite = 0;
  int nrTick = 0;
  int nrTickDebutMesure = 0;
  int nbUnite = 0;
  int nbTick = 0;
  int nbTickEvenement = 0;
  int nbDebordementMesureEvenement = 0;
  int nbTickSynthese = 0;
  int nbDebordementMesureSynthese = 0;
  int arretAffichageSynthese = 0;
  int nrIndex = 0;
  std::uint8_t premierNrIndex = 0;
  int debutPremierNrIndexSuivant = 0;
  int arret = 0;
  int nbNote = 0;
  std::uint8_t isOff = 0;
  std::uint8_t actionTexte = 0;
  std::uint8_t selectionne = 1;
  std::uint8_t markFlags = 0;
  int slurTicks = 0;
  std::uint8_t hasGraceNote = 0;
  std::uint8_t tempoPoint = 0;
  std::unique_ptr<ScoreEventGroup> staffGroup;
  std::unique_ptr<ScoreEventGroup> voiceGroup;
};

// A copy ignores start and duration and keeps only the compiled position
// fields; the defaults take them.
std::unique_ptr<ScoreEvent> cloneScoreEvent(const ScoreEvent* source, int start, int duration);
std::unique_ptr<ScoreEvent> copyScoreEvent(const ScoreEvent* source);

constexpr int kMaxScoreEvents = 8000;
using ScoreEventList = RecordList<ScoreEvent, kMaxScoreEvents, copyScoreEvent>;

// Inserts after `position` (-1 appends), then moves the event to its place
// in time; "Too many events" (informational log) and null when full.
ScoreEvent* insertScoreEvent(ScoreEventList& list, const ScoreEvent* source, int position, int start, int duration);
void removeScoreEvent(ScoreEventList& list, int index);
// Every event, or (measure not -1) only those of one measure, packed.
ScoreEventList cloneScoreEventList(const ScoreEventList& list, int measure);

// Event order: by start (or compiled measure, unit, tick), then by length.
int compareScoreEventStart(const ScoreEvent& a, const ScoreEvent& b);
int compareScoreEventLength(const ScoreEvent& a, const ScoreEvent& b);
// Moves the event at `index` back while it goes before its predecessor;
// when it did not move back and `bothWays`, forward while its successor
// goes before it. True when it moved.
bool insertScoreEventSorted(ScoreEventList& list, int index, bool bothWays);

struct SystemRecord {
  std::string name;
  int key = 0;   // sharps 1-7 or flats -1 to -7
  int mode = 0;  // 0 major, 1 minor
  Tuning tuning;
  ScoreEventList events;
  std::uint8_t imported = 0;
  ItemParams params;
  // Compiled.
  int dateFin = 0;
  int ton = 0;
  int nbMesure = 0;
  int offsetMesure = 0;
};

void sortScoreEvents(SystemRecord& system);

constexpr int kMaxSystems = 64;
inline constexpr CloneFunction<SystemRecord> cloneSystemRecord = cloneOrDefault<SystemRecord>;
using SystemList = RecordList<SystemRecord, kMaxSystems, cloneSystemRecord>;

constexpr int kMaxMeasures = 256;  // per system, as laid out

// The horizontal spacing of one measure: its positions by unit tick,
// ascending, with their widths and offsets.
struct CompiledSlot {
  int count = 0;
  int totalWidth = 0;
  std::array<int, 128> tickKey{};
  std::array<int, 128> width{};
  std::array<int, 128> offset{};
};
std::unique_ptr<CompiledSlot> newCompiledSlot();

// What a pass of the layout keeps for the next layout of the same play
// order: made by that pass, freed with the layout.
struct LayoutKept {
  virtual ~LayoutKept() = default;
};

// The compiled layout of the play order, by entry (or system) and measure.
struct ScoreLayout {
  std::array<int, kMaxSystems> nrPremiereMesureOrdre{};
  std::array<int, kMaxSystems> repeatIndex{};
  std::array<std::array<int, kMaxMeasures>, kMaxSystems> nrLigne{};
  std::array<std::array<int, kMaxMeasures>, kMaxSystems> nrUnite{};
  std::array<std::array<std::uint8_t, kMaxMeasures>, kMaxSystems> timeSignatureShown{};
  std::array<std::uint8_t, kMaxSystems * kMaxMeasures> Debordement{};  // by line
  int lineCount = 0;
  int totalMeasures = 0;
  // By system and measure.
  std::array<std::array<std::unique_ptr<CompiledSlot>, kMaxMeasures>, kMaxSystems> slots;
  std::array<std::array<int, kMaxMeasures>, kMaxSystems> measureStart{};
  // What the rhythm synthesis read of each system and the spacing it left.
  std::unique_ptr<LayoutKept> synthesisKept;
};

// The play order: system indexes, the last naming the end-marker system.
// A copy has the entries without the layout, which the next layout makes.
struct OrderSystem {
  std::array<int, kMaxSystems> system{};
  int count = 0;
  std::unique_ptr<ScoreLayout> layout;

  OrderSystem() = default;
  OrderSystem(const OrderSystem& source) : system(source.system), count(source.count) {}
  OrderSystem& operator=(const OrderSystem& source) {
    system = source.system;
    count = source.count;
    layout.reset();
    return *this;
  }
};
// The copy of `source` (none: an empty play order).
std::unique_ptr<OrderSystem> cloneOrderSystem(const OrderSystem* source);

// -2 appends, -1 goes before the end-marker system, else after `position`.
// Play-order entries follow the systems that move. Null when full.
SystemRecord* insertSystemRecord(SystemList& systems, OrderSystem& order, const SystemRecord* source, int position);
// Drops the system's play-order entries and renumbers the rest.
void removeSystemRecord(SystemList& systems, OrderSystem& order, int index);
// The systems become copies of `source`'s; the play order keeps its entries
// but those naming systems past the new list.
void assignSystemList(SystemList& systems, OrderSystem& order, const SystemList& source);

struct TavuPartition {
  TavuPartition();

  SliderList curves;
  SystemList systems;
  OrderSystem order;
  std::uint8_t treeRebuildPending = 1;
  std::string name;
  std::string composer;
  std::string copyright;
  std::string info;
  Tuning tuning;  // its tempo record is always active
  std::array<std::string, 16> trackNames;
  std::array<int, 16> voice{0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int, 4> playmode{1, 1, 1, 1};
  std::array<int, 16> display{0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int, 2> staffmode{1, 1};
  std::array<int, 2> keyshift{};
  ItemParams params;
  std::array<int, 4> voiceOrder{};
  std::array<int, 4> voiceEvent{};
  std::array<std::uint8_t, 4> voiceNewSystem{};
  std::array<std::uint8_t, 4> voiceActive{};
  // Compiled.
  std::array<std::uint8_t, 16> trackUsed{};
  int activeVoiceCount = 0;
  int pitchHigh1 = 0, pitchHigh2 = 0, pitchLow1 = 0, pitchLow2 = 0, pitchHigh3 = 0, pitchLow3 = 0;
  int layoutCount = 0;
  std::array<std::uint8_t, 3> markPresent{};
  int undoCounter = 0;
  std::uint8_t modified = 0;
};

// A copy keeps the voices' positions; the voices' flags and the compiled
// fields start at 0. The defaults hold only the end-marker system.
std::unique_ptr<TavuPartition> clonePartition(const TavuPartition* source);

// A copy of all but the systems, for a file to be read over at no cost of
// their events: each system is a stand-in with the defaults, as a read only
// adds systems before the end marker and never reads the others.
// adoptSystems then trades the stand-ins for the source's own systems.
// `source` ends as it was, but holds no systems while the copy is made.
std::unique_ptr<TavuPartition> clonePartitionFrame(TavuPartition& source);
// `score` was read over a frame of `source`: its stand-ins take `source`'s
// systems, which keep their places and the end marker stays last; `source`
// is left with the stand-ins.
void adoptSystems(TavuPartition& score, TavuPartition& source);

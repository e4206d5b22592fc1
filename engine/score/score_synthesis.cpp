#include "engine/score/score_synthesis.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/records/utilisateur.h"
#include "engine/score/event_touch.h"
#include "engine/score/note_value_pieces.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_position.h"
#include "engine/score/score_slots.h"
#include "engine/solution.h"

namespace {

constexpr int kVoiceLanes = 4;
constexpr int kLanes = kVoiceLanes + 16;
constexpr int kCarriedPieces = 64;
constexpr int kUnitTicks = 960;
constexpr int kBeatGroups = 64;  // beat units past these are groups of their own
constexpr int kBeamLevels = 4;
constexpr int kFullBeam = 2;
constexpr int kHook = 1;

int clampToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A piece of a later measure, kept for the beams of its measure.
struct AsidePiece {
  ScoreEventPiece* piece = nullptr;
  int measure = 0;
  std::int64_t start = 0;  // from the start of its measure
};

struct Lane {
  // Unit ticks from the system start.
  std::int64_t currentEnd = 0;
  std::int64_t nextEnd = 0;
  // The group whose material runs past its measure, counted from its own.
  ScoreEventGroup* carried = nullptr;
  int carriedMeasure = 0;
  // The carried group's pieces added in this measure, from this index.
  ScoreEventGroup* extended = nullptr;
  int extendedFrom = 0;
  int extendedMeasure = 0;
  ScoreEventPiece* previous = nullptr;
  std::int64_t previousStart = 0;
  std::array<int, kBeamLevels> beams{};
  std::array<AsidePiece, kCarriedPieces> aside{};
  int asideCount = 0;
};
std::array<Lane, kLanes> lanes;
// Every track lane takes the same events into the same staff groups, so
// while their states agree one of them stands for all: the others' passes
// would write what it wrote. They part when a measure without their
// events appends rests to a carried group, which each lane does again.
bool trackLanesAlike = true;

// The lanes that take each event of the measure, one bit a lane; the track
// lanes share one bit.
constexpr std::uint8_t kTrackLanesBit = 1 << kVoiceLanes;
std::array<std::uint8_t, kMaxScoreEvents> takers;
// The split of one span, before it goes into its group.
ScoreEventGroup splitPieces;

// What one measure is split and beamed by.
struct MeasureFrame {
  TavuPartition& score;
  int systemIndex;
  int measure;
  std::int64_t start;  // from the system start
  int length;
  int beatLength;
  std::array<int, kBeatGroups> beatGroups{};
  SplitRules rules;

  std::int64_t beatGroupOf(std::int64_t unitTick) const {
    if (unitTick < 0) return std::numeric_limits<std::int64_t>::min();
    std::int64_t unit = unitTick / kUnitTicks;
    return unit < rules.beatGroupCount ? beatGroups[unit] : -1 - unit;
  }
};

void fillBeatGroups(MeasureFrame& frame, const TempoRecord& tempo, const TavuUtilisateur& user) {
  const int units = tempo.beatsPerMeasure;
  int numerators = 0;
  for (int n : tempo.numerateur) numerators += n != 0 ? 1 : 0;
  const bool compound = tempo.simpleMeter == 0;
  const bool parts = numerators > 1 && tempo.denominateur == 8;
  const int count = std::min(units, kBeatGroups);
  int part = 0, partEnd = tempo.numerateur[0];
  for (int unit = 0; unit < count; ++unit) {
    if (parts) {
      // The eighths of each numerator part beat together.
      while (unit >= partEnd && part < 2) partEnd += tempo.numerateur[++part];
      frame.beatGroups[unit] = unit < partEnd ? part : -1 - unit;
    } else {
      frame.beatGroups[unit] = unit;
    }
  }
  frame.rules.unitsPerMeasure = units;
  frame.rules.unitLength = tempo.beatLength;
  frame.rules.beatGroupTable = frame.beatGroups.data();
  frame.rules.beatGroupCount = count;
  frame.rules.mergeAllowed = numerators <= 1 && user.group > (compound ? 2 : 1);
  frame.rules.mergeMode = user.group;
}

bool voiceLaneShown(int lane, const TavuPartition& score, const TavuUtilisateur& user) {
  return score.voiceActive[lane] && user.displaysynthesis == 1 && user.synthesisgraphical == 0;
}
bool trackLaneShown(int track, const TavuPartition& score, const TavuUtilisateur& user) {
  return score.trackUsed[track] && score.display[track] > 0 && user.displayvoice == 1 && user.voicegraphical == 0;
}

// The lines a measure reads of an event and of its groups, asked for some
// events ahead of the walk; a group's address comes from its event's line.
void prefetchSynthesisAhead(const ScoreEventList& events, int index) {
  if (const ScoreEvent* event = events.at(index + kEventsAhead)) {
    forEachCompiledPart(*event, prefetchPart);
    prefetchPart(&event->voiceGroup);
  }
  if (const ScoreEvent* event = events.at(index + kNotesAhead))
    for (const ScoreEventGroup* group : {event->voiceGroup.get(), event->staffGroup.get()})
      if (group) prefetchPart(group);
}

// Voice lanes take the heads of their groups, track lanes every displayed
// event.
std::uint8_t takersOf(bool displayed, int head, int playedBy) {
  std::uint8_t bits = displayed ? kTrackLanesBit : 0;
  if (head != 1) return bits;
  return playedBy >= 0 && playedBy < kVoiceLanes ? static_cast<std::uint8_t>(bits | 1 << playedBy) : bits;
}
std::uint8_t takersOf(const ScoreEvent& event) {
  const bool head = event.premierNrIndex == 1;
  return takersOf(isScoreEventVoiceB(&event), event.premierNrIndex, head ? playingVoice(&event) : kNoVoice);
}
bool laneTakes(int lane, int first, int index) {
  return takers[index - first] & (lane < kVoiceLanes ? 1 << lane : kTrackLanesBit);
}
ScoreEventGroup& laneGroup(int lane, ScoreEvent& event) {
  std::unique_ptr<ScoreEventGroup>& group = lane < kVoiceLanes ? event.voiceGroup : event.staffGroup;
  if (!group) group = newScoreEventGroup();
  return *group;
}
std::int64_t laneLength(int lane, const ScoreEvent& event) {
  return lane < kVoiceLanes ? event.nbTickSynthese : event.nbTickEvenement;
}

// Splits [from, from + length) of the frame's measure into `pieces` and
// records each position in the measure's spacing; a full group keeps what
// it has.
void splitAndRecord(ScoreEventGroup& pieces, const MeasureFrame& frame, std::int64_t spanStart,
                    std::int64_t firstPieceStart, std::int64_t length, bool isRest) {
  rebuildScoreEventGroup(pieces, clampToInt(spanStart), clampToInt(firstPieceStart), clampToInt(length), frame.rules,
                         isRest);
  for (int i = 0; i < pieces.count; ++i)
    recordSlotEntry(pieces.pieces[i].pieceStart, pieces.pieces[i].valueCode, frame.systemIndex, frame.measure,
                    frame.length, frame.score);
}

// Appends to a group that counts from `measuresBack` measures earlier.
void appendPieces(ScoreEventGroup& target, const ScoreEventGroup& pieces, const MeasureFrame& frame, int measuresBack) {
  for (int i = 0; i < pieces.count; ++i) {
    const ScoreEventPiece& piece = pieces.pieces[i];
    std::int64_t start = piece.pieceStart + std::int64_t{measuresBack} * frame.length;
    if (addScoreEventToGroup(target, piece.pieceTicks, clampToInt(start), piece.measureIndex + measuresBack,
                             piece.valueCode, piece.isRest) < 0)
      return;
  }
}

// Notes, rests between them and the rest of the measure, into the groups.
void splitLane(int laneIndex, SystemRecord& system, int first, int end, const MeasureFrame& frame) {
  Lane& lane = lanes[laneIndex];
  lane.extended = nullptr;
  lane.nextEnd = std::max(frame.start + frame.length, lane.currentEnd);
  std::int64_t gap = std::max<std::int64_t>(lane.currentEnd - frame.start, 0);
  bool graceRun = false;
  std::int64_t graceStart = 0;
  ScoreEventGroup* last = nullptr;
  int lastMeasure = frame.measure;
  ScoreEventGroup& pieces = splitPieces;
  for (int i = first; i < end; ++i) {
    if (!laneTakes(laneIndex, first, i)) continue;
    ScoreEvent& event = *system.events.at(i);
    ScoreEventGroup& group = laneGroup(laneIndex, event);
    group.count = 0;
    const std::int64_t start = event.nrTickDebutMesure;
    if (!graceRun && start > gap) {
      splitAndRecord(pieces, frame, gap, gap, start - gap, true);
      appendPieces(group, pieces, frame, 0);
    }
    if (!event.hasGraceNote) {
      const std::int64_t from = graceRun ? graceStart : start;
      const std::int64_t until = start + laneLength(laneIndex, event);
      splitAndRecord(pieces, frame, from, start, until - from, false);
      appendPieces(group, pieces, frame, 0);
      graceRun = false;
      gap = until;
    } else {
      addScoreEventToGroup(group, event.nbTickSynthese, clampToInt(start), 0, kEmptyPlaceholderCode, false);
      recordSlotEntry(clampToInt(start), kEmptyPlaceholderCode, frame.systemIndex, frame.measure, frame.length,
                      frame.score);
      if (!graceRun) graceStart = start;
      graceRun = true;
    }
    last = &group;
  }
  if (!last && lane.carried) {
    last = lane.carried;
    lastMeasure = lane.carriedMeasure;
    lane.extended = last;
    lane.extendedFrom = last->count;
    lane.extendedMeasure = lastMeasure;
  }
  if (gap < frame.length) {
    splitAndRecord(pieces, frame, gap, gap, frame.length - gap, true);
    if (last) appendPieces(*last, pieces, frame, frame.measure - lastMeasure);
    lane.carried = nullptr;
  } else if (gap > frame.length) {
    lane.carried = last;
    lane.carriedMeasure = lastMeasure;
    lane.nextEnd = std::max(lane.nextEnd, frame.start + gap);
  } else {
    lane.carried = nullptr;
  }
}

struct BeamLevels {
  std::array<int, kBeamLevels> levels{};
  bool beamed = false;
};
BeamLevels beamLevelsOf(int code) {
  switch (code) {
    case 13:
    case 11:
    case 10:
    case 16:
      return {{2, 1, 1, 1}, true};
    case 17:
    case 15:
    case 14:
    case 20:
    case 18:
    case 21:
      return {{2, 2, 1, 1}, true};
    case 22:
    case 19:
    case 23:
    case 24:
    case 25:
      return {{2, 2, 2, 1}, true};
    case 26:
    case 27:
      return {{2, 2, 2, 2}, true};
    default:
      return {};
  }
}

// Whether two starts lie in the same 1/p of the beat, p = 2^(level x beat /
// a quarter).
bool sameBeatFraction(std::int64_t a, std::int64_t b, int level, int beatLength) {
  const std::int64_t parts = std::int64_t{1} << std::min(level * beatLength / 24, 30);
  return a * parts / kUnitTicks == b * parts / kUnitTicks;
}

void joinBeams(Lane& lane, ScoreEventPiece& previous, std::int64_t previousStart, ScoreEventPiece& piece,
               std::int64_t start, const std::array<int, kBeamLevels>& levels, int beatLength) {
  for (int k = 0; k < kBeamLevels; ++k) {
    const int before = lane.beams[k], after = levels[k];
    if (before == kFullBeam && after == kFullBeam) {
      previous.beamsToNext[k] = kFullBeam;
      piece.beamsFromPrevious[k] = kFullBeam;
      if (previous.beamsFromPrevious[k] == kHook) previous.beamsFromPrevious[k] = 0;
    } else if (before == kHook && after == kFullBeam) {
      piece.beamsFromPrevious[k] = kHook;
      previous.beamsToNext[k] = 0;
    } else if (before == kFullBeam && after == kHook) {
      piece.beamsFromPrevious[k] = 0;
      if (previous.beamsFromPrevious[k] == 0) {
        previous.beamsToNext[k] = kHook;
      } else if (previous.beamsFromPrevious[k] == kHook && sameBeatFraction(previousStart, start, k, beatLength)) {
        previous.beamsFromPrevious[k] = 0;
        previous.beamsToNext[k] = kHook;
      }
    }
    lane.beams[k] = after;
  }
}

void beamPiece(Lane& lane, ScoreEventPiece& piece, std::int64_t start, const MeasureFrame& frame) {
  SlotPosition where;
  piece.slotWidth =
      findScoreEventInGroup(clampToInt(start), frame.systemIndex, frame.measure, where, frame.length, frame.score);
  if (piece.valueCode == kEmptyPlaceholderCode) return;
  if (piece.isRest) {
    lane.beams = {};
  } else {
    const BeamLevels beam = beamLevelsOf(piece.valueCode);
    const std::int64_t previousStart = lane.previousStart - frame.start;
    if (!beam.beamed || !lane.previous || frame.beatGroupOf(previousStart) != frame.beatGroupOf(start))
      lane.beams = beam.levels;
    else
      joinBeams(lane, *lane.previous, previousStart, piece, start, beam.levels, frame.beatLength);
  }
  lane.previous = &piece;
  lane.previousStart = frame.start + start;
}

// A lone hook points to the side where the level below has its beam.
void turnHooks(ScoreEventPiece& piece) {
  for (int k = 1; k < kBeamLevels; ++k) {
    auto& next = piece.beamsToNext;
    auto& previous = piece.beamsFromPrevious;
    if (next[k] == kHook && previous[k] == 0 && next[k - 1] == 0 && previous[k - 1] > 0) {
      next[k] = 0;
      previous[k] = kHook;
    } else if (previous[k] == kHook && next[k] == 0 && next[k - 1] > 0 && previous[k - 1] == 0) {
      previous[k] = 0;
      next[k] = kHook;
    }
  }
}

// Calls `each(piece, start in the measure)` for the lane's pieces of this
// measure in order: those carried in from earlier measures, then those of
// its groups. `later(piece, measure, start)` receives the pieces of later
// measures.
template <typename Each, typename Later>
void forEachLanePiece(int laneIndex, SystemRecord& system, int first, int end, const MeasureFrame& frame,
                      int asideCount, Each&& each, Later&& later) {
  Lane& lane = lanes[laneIndex];
  for (int i = 0; i < asideCount; ++i)
    if (lane.aside[i].measure == frame.measure) each(*lane.aside[i].piece, lane.aside[i].start);
  auto group = [&](ScoreEventGroup& pieces, int from, int reference) {
    for (int i = from; i < pieces.count; ++i) {
      ScoreEventPiece& piece = pieces.pieces[i];
      const std::int64_t measure = std::int64_t{reference} + piece.measureIndex;
      const std::int64_t start = piece.pieceStart - std::int64_t{piece.measureIndex} * frame.length;
      if (measure == frame.measure)
        each(piece, start);
      else if (measure > frame.measure && measure < kMaxMeasures)
        later(piece, static_cast<int>(measure), start);
    }
  };
  for (int i = first; i < end; ++i)
    if (laneTakes(laneIndex, first, i)) group(laneGroup(laneIndex, *system.events.at(i)), 0, frame.measure);
  if (lane.extended) group(*lane.extended, lane.extendedFrom, lane.extendedMeasure);
}

void beamLane(int laneIndex, SystemRecord& system, int first, int end, const MeasureFrame& frame) {
  Lane& lane = lanes[laneIndex];
  const int carriedIn = lane.asideCount;
  forEachLanePiece(
      laneIndex, system, first, end, frame, carriedIn,
      [&](ScoreEventPiece& piece, std::int64_t start) { beamPiece(lane, piece, start, frame); },
      [&](ScoreEventPiece& piece, int measure, std::int64_t start) {
        if (lane.asideCount < kCarriedPieces) lane.aside[lane.asideCount++] = {&piece, measure, start};
      });
  if (laneIndex < kVoiceLanes)
    forEachLanePiece(
        laneIndex, system, first, end, frame, carriedIn, [](ScoreEventPiece& piece, std::int64_t) { turnHooks(piece); },
        [](ScoreEventPiece&, int, std::int64_t) {});
  auto kept = std::remove_if(lane.aside.begin(), lane.aside.begin() + lane.asideCount,
                             [&](const AsidePiece& aside) { return aside.measure <= frame.measure; });
  lane.asideCount = static_cast<int>(kept - lane.aside.begin());
}

// What the synthesis of a system reads, and the groups it wrote into: a
// system whose inputs are those its last synthesis left is not written
// again, only its spacing, which the compile emptied, is put back.
struct MeasureBeat {
  int beatsPerMeasure = 0, beatLength = 0, denominateur = 0;
  std::array<int, 3> numerateur{};
  int simpleMeter = 0;
  bool operator==(const MeasureBeat&) const = default;
};
MeasureBeat beatOf(const TempoRecord& record) {
  const TempoRecord& tempo = compiledBeat(record);
  return {tempo.beatsPerMeasure,
          tempo.beatLength,
          tempo.denominateur,
          {tempo.numerateur[0], tempo.numerateur[1], tempo.numerateur[2]},
          tempo.simpleMeter};
}
struct EventInputs {
  const ScoreEvent* event = nullptr;
  const ScoreEventGroup* voiceGroup = nullptr;
  const ScoreEventGroup* staffGroup = nullptr;
  int nrMesure = 0, nrTickDebutMesure = 0, nbTickSynthese = 0, nbTickEvenement = 0;
  int hasGraceNote = 0, takers = 0;
  MeasureBeat beat;
  bool operator==(const EventInputs&) const = default;
};
// What a system's synthesis reads besides its events.
struct SystemFrame {
  const SystemRecord* system = nullptr;  // none: nothing kept
  int measures = 0;
  MeasureBeat beat;
  std::array<int, 6> options{};
  std::array<int, 4> voiceActive{};
  std::array<int, 16> trackUsed{}, display{};
  std::array<int, kMaxMeasures> measureStart{};
  bool operator==(const SystemFrame&) const = default;
};
struct KeptSystem {
  SystemFrame frame;
  std::vector<EventInputs> events;
  // Per slot: its measure, count and total width, then the key, width and
  // offset of each position.
  std::vector<int> slots;
};
// Kept in the layout, so that it lives and dies with it.
struct KeptSynthesis final : LayoutKept {
  std::array<KeptSystem, kMaxSystems> systems;
};
SystemFrame reading;

KeptSynthesis& keptIn(ScoreLayout& layout) {
  if (!layout.synthesisKept) layout.synthesisKept = std::make_unique<KeptSynthesis>();
  return static_cast<KeptSynthesis&>(*layout.synthesisKept);
}

void readFrame(SystemFrame& in, const TavuPartition& score, const TavuUtilisateur& user, const SystemRecord& system,
               int systemIndex) {
  in.system = &system;
  in.measures = system.nbMesure;
  in.beat = beatOf(system.tuning.tempo);
  in.options = {user.displaysynthesis, user.synthesisgraphical, user.displayvoice,
                user.voicegraphical,   user.group,             user.proportionality};
  std::copy(score.voiceActive.begin(), score.voiceActive.end(), in.voiceActive.begin());
  std::copy(score.trackUsed.begin(), score.trackUsed.end(), in.trackUsed.begin());
  std::copy(score.display.begin(), score.display.end(), in.display.begin());
  in.measureStart = score.order.layout->measureStart[systemIndex];
}

// From what the compile read and the chaining wrote, without going back to
// the events: only their addresses are read.
EventInputs inputsAt(const SystemRecord& system, const SystemTimes& times, int index) {
  const ChainEvent& entry = times.events[index];
  const SynthesisRead& read = times.synthesisRead[index];
  return {system.events.at(index),
          read.voiceGroup,
          read.staffGroup,
          entry.nrMesure,
          entry.nrTickDebutMesure,
          entry.nbTickSynthese,
          entry.nbTickEvenement,
          entry.hasGraceNote,
          takersOf(read.displayed != 0, entry.premierNrIndex, entry.playedBy),
          {entry.beatsPerMeasure, entry.beatLength, read.denominateur, read.numerateur, read.simpleMeter}};
}

// Whether the system reads what it read when `last` was kept.
bool readsAsKept(const KeptSystem& last, const SystemFrame& frame, const SystemRecord& system,
                 const SystemTimes& times) {
  if (!(frame == last.frame) || static_cast<int>(last.events.size()) != system.events.count()) return false;
  for (int i = 0; i < system.events.count(); ++i)
    if (!(inputsAt(system, times, i) == last.events[i])) return false;
  return true;
}

// With the groups as the synthesis left them: it may have made some.
void keep(KeptSystem& last, const SystemFrame& frame, const SystemRecord& system, const SystemTimes& times) {
  last.frame = frame;
  last.events.clear();
  for (int i = 0; i < system.events.count(); ++i) {
    EventInputs inputs = inputsAt(system, times, i);
    inputs.voiceGroup = system.events.at(i)->voiceGroup.get();
    inputs.staffGroup = system.events.at(i)->staffGroup.get();
    last.events.push_back(inputs);
  }
}

void keepSlots(std::vector<int>& out, const ScoreLayout& layout, int systemIndex) {
  out.clear();
  for (int measure = 0; measure < kMaxMeasures; ++measure) {
    const CompiledSlot* slot = layout.slots[systemIndex][measure].get();
    if (!slot) continue;
    out.insert(out.end(), {measure, slot->count, slot->totalWidth});
    for (int i = 0; i < slot->count; ++i) out.insert(out.end(), {slot->tickKey[i], slot->width[i], slot->offset[i]});
  }
}

void restoreSlots(const std::vector<int>& in, ScoreLayout& layout, int systemIndex) {
  for (auto at = in.begin(); at != in.end();) {
    CompiledSlot* slot = layout.slots[systemIndex][*at++].get();
    const int count = *at++, totalWidth = *at++;
    if (slot) {
      slot->count = count;
      slot->totalWidth = totalWidth;
    }
    for (int i = 0; i < count; ++i, at += 3) {
      if (!slot) continue;
      slot->tickKey[i] = at[0];
      slot->width[i] = at[1];
      slot->offset[i] = at[2];
    }
  }
}

void synthesiseSystem(SystemRecord& system, int systemIndex) {
  lanes = {};
  trackLanesAlike = true;
  const int count = system.events.count();
  // A measure writes only into the groups of its events and of earlier
  // ones: each is emptied as its measure comes, while its lines are near.
  auto emptyGroups = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      for (ScoreEventGroup* group : {system.events.at(i)->voiceGroup.get(), system.events.at(i)->staffGroup.get()})
        if (group) group->count = 0;
  };
  int previous = -1;
  for (int first = 0; first < count;) {
    const int measure = system.events.at(first)->nrMesure;
    int end = first + 1;
    while (end < count && system.events.at(end)->nrMesure == measure) prefetchSynthesisAhead(system.events, end++);
    if (measure >= kMaxMeasures) {
      emptyGroups(first, count);
      break;
    }
    emptyGroups(first, end);
    // Measures without events between two measures are still written.
    for (int empty = previous + 1; empty <= measure; ++empty) {
      for (Lane& lane : lanes) lane.currentEnd = lane.nextEnd;
      buildScoreSynthesis(system, systemIndex, first, empty == measure ? end : first, empty);
    }
    previous = std::max(previous, measure);
    first = end;
  }
}

}  // namespace

void buildScoreSynthesis(SystemRecord& system, int systemIndex, int first, int end, int measure) {
  TavuPartition* score = currentSolution ? currentSolution->score.get() : nullptr;
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!score || !user || !score->order.layout || systemIndex < 0 || systemIndex >= kMaxSystems || measure < 0 ||
      measure >= kMaxMeasures)
    return;
  first = std::clamp(first, 0, system.events.count());
  end = std::clamp(end, first, system.events.count());
  const TempoRecord& tempo =
      compiledBeat(first < system.events.count() ? system.events.at(first)->chord.tuning.tempo : system.tuning.tempo);
  MeasureFrame frame{
      *score,
      systemIndex,
      measure,
      score->order.layout->measureStart[systemIndex][measure],
      clampToInt(std::min<std::int64_t>(tempo.beatsPerMeasure, std::numeric_limits<int>::max() / kUnitTicks) *
                 kUnitTicks),
      tempo.beatLength,
      {},
      {}};
  fillBeatGroups(frame, tempo, *user);
  bool tracksTake = false;
  for (int i = first; i < end; ++i) {
    takers[i - first] = takersOf(*system.events.at(i));
    tracksTake = tracksTake || takers[i - first] & kTrackLanesBit;
  }
  int standing = -1;  // the track lane that stands for the others
  for (int lane = 0; lane < kLanes; ++lane) {
    bool shown =
        lane < kVoiceLanes ? voiceLaneShown(lane, *score, *user) : trackLaneShown(lane - kVoiceLanes, *score, *user);
    if (!shown) continue;
    if (lane >= kVoiceLanes && trackLanesAlike) {
      if (standing >= 0) continue;
      standing = lane;
      const Lane& state = lanes[lane];
      if (!tracksTake && state.carried && std::max<std::int64_t>(state.currentEnd - frame.start, 0) < frame.length) {
        for (int other = lane + 1; other < kLanes; ++other)
          if (trackLaneShown(other - kVoiceLanes, *score, *user)) lanes[other] = state;
        trackLanesAlike = false;
      }
    }
    splitLane(lane, system, first, end, frame);
    beamLane(lane, system, first, end, frame);
  }
}

void layoutScoreSynthesis() {
  TavuPartition* score = currentSolution ? currentSolution->score.get() : nullptr;
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!score || !user || (user->synthesisgraphical && user->voicegraphical)) return;
  const int systems = std::min(score->systems.count(), kMaxSystems);
  for (int systemIndex = 0; systemIndex < systems; ++systemIndex) {
    SystemRecord& system = *score->systems.at(systemIndex);
    ScoreLayout* layout = score->order.layout.get();
    if (!layout) {
      synthesiseSystem(system, systemIndex);
      continue;
    }
    KeptSystem& last = keptIn(*layout).systems[systemIndex];
    const SystemTimes* times = compiledSystemTimes(system, systemIndex);
    readFrame(reading, *score, *user, system, systemIndex);
    if (times && readsAsKept(last, reading, system, *times)) {
      restoreSlots(last.slots, *layout, systemIndex);
      continue;
    }
    synthesiseSystem(system, systemIndex);
    if (!times) {
      last.frame.system = nullptr;
      continue;
    }
    keep(last, reading, system, *times);
    keepSlots(last.slots, *layout, systemIndex);
  }
}

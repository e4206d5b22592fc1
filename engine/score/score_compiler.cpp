#include "engine/score/score_compiler.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/records/utilisateur.h"
#include "engine/score/event_touch.h"
#include "engine/score/score_marks.h"
#include "engine/score/score_position.h"
#include "engine/score/system_times.h"
#include "engine/solution.h"

namespace {

constexpr int kUnitTicks = 960;
constexpr int kMaxGroupMembers = 64;

using Wide = __int128;

int clampToInt(Wide value) {
  return static_cast<int>(std::clamp<Wide>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An end tick as a stop rule, which the play negates: never below -INT_MAX.
int endRule(Wide endTick) { return clampToInt(std::max<Wide>(-endTick, -std::numeric_limits<int>::max())); }

// The running compile: the tempo in force and where it began.
struct CompileState {
  TempoRecord* tempo = nullptr;
  int baseStart = 0;
  int baseMeasure = 0;
  int baseUnit = 0;
  int lastMeasure = -1;  // none yet: the first event sets the system's end
  int pendingMeasure = -1;
  ScoreEvent* pendingEvent = nullptr;
  int pendingIndex = -1;
  bool unusableTempoReported = false;
};
CompileState compile;

struct VoiceChain {
  ScorePosition cursor;
  int groupCounter = 0;
  ChainEvent* previousHead = nullptr;
  bool previousHeadInSystem = false;  // else its group ended its system
  std::int64_t slurUntil = -1;
};
std::array<VoiceChain, 4> chains;
// Filled by the compile of each system, at its index in the score; kept
// from one compile to the next for their storage.
std::array<SystemTimes, kMaxSystems> systemTimes;

// 4/4 at a quarter note a second: what a score without a usable tempo is
// counted in.
const TempoRecord& defaultTempo() {
  static const TempoRecord tempo = [] {
    TempoRecord record;
    record.actif = 1;
    analyseMeasure(record);
    return record;
  }();
  return tempo;
}

bool hasBeat(const TempoRecord& tempo) { return tempo.beatLength > 0 && tempo.beatsPerMeasure > 0; }

const TempoRecord& tempoInForce() { return compile.tempo ? compiledBeat(*compile.tempo) : defaultTempo(); }

// The tempo range in ms per beat unit, derived from the tempo and its
// margin; false when the record's values leave nothing to divide by.
bool deriveTempoRange(const TempoRecord& tempo, int& fastest, int& slowest) {
  std::int64_t quarterMs = tempo.microsecperquarter / 1000;
  std::int64_t beatMs = quarterMs * tempo.beatLength / 24;
  if (beatMs <= 0) return false;
  std::int64_t bpm = 60000 / beatMs;
  std::int64_t slow = (100 - static_cast<std::int64_t>(tempo.gap)) * bpm / 100;
  std::int64_t fast = (100 + static_cast<std::int64_t>(tempo.gap)) * bpm / 100;
  if (slow <= 0 || fast <= 0) return false;
  slowest = clampToInt(60000 / slow);
  fastest = clampToInt(60000 / fast);
  return true;
}

// A record switched off counts, like any inactive one, in the tempo in
// force, so that the measures it would have set are measured in that.
void switchOff(TempoRecord& record) {
  if (compile.tempo == &record) compile.tempo = nullptr;
  if (compile.tempo) copyMeasure(record, *compile.tempo);
  record.actif = 0;
}

void switchOffUnusable(TempoRecord& record) {
  switchOff(record);
  if (compile.unusableTempoReported) return;
  compile.unusableTempoReported = true;
  wxLogError("%s", wxGetTranslation("Erreur compilation : signature rythmique ou tempo inutilisable"));
}

TavuPartition* loadedScore() { return currentSolution ? currentSolution->score.get() : nullptr; }

ScoreLayout& layoutOf(TavuPartition& score) {
  if (!score.order.layout) score.order.layout = std::make_unique<ScoreLayout>();
  return *score.order.layout;
}

void resetSystemCompile() {
  compile.baseStart = compile.baseMeasure = compile.baseUnit = 0;
  compile.lastMeasure = -1;
  compile.pendingMeasure = -1;
  compile.pendingEvent = nullptr;
  compile.pendingIndex = -1;
}

void compileEvents(SystemRecord& system, const ItemParams* parent, UsedChannels& used, int systemIndex) {
  resetSystemCompile();
  inheritItemParams(&system.params, parent);
  compileTempoMarker(&system.tuning.tempo, nullptr);
  SystemTimes* times = systemIndex >= 0 && systemIndex < kMaxSystems ? &systemTimes[systemIndex] : nullptr;
  if (times) startSystemTimes(system, *times);
  touchFirstEvents(system.events);
  for (int i = 0; i < system.events.count();) {
    prefetchEventsAhead(system.events, i);
    ScoreEvent& event = *system.events.at(i);
    int next = compileScoreEvent(event, i, &system.params, used, systemIndex, system, system.imported != 0);
    // Read while the event is still in the cache; one sent back to an
    // earlier event is compiled, and read, again.
    if (times && next == i + 1) readChainEvent(event, *times, i);
    i = next;
  }
  if (times) summariseSystemTimes(*times);
  system.imported = 0;
}

// The other events close up in their order; the list's tail, where the
// fillers end up, is freed from its end.
void dropMeasureFillers(ScoreEventList& events) {
  int kept = 0;
  for (int i = 0; i < events.count(); ++i)
    if (!events.at(i)->measureFiller) events.swap(kept++, i);
  while (events.count() > kept) events.remove(events.count() - 1);
}

int tonicOf(int key) {
  if (key < -7 || key > 7) return 0;
  int tonic = ((7 * key) % 12 + 12) % 12;
  return tonic > 6 ? tonic - 12 : tonic;
}

void readMarks(ScoreEvent& event, TavuPartition* score) {
  std::string bracket, brace, other, glyphs;
  int slur = -1, markIndex = -1, pedal = 0;
  std::uint8_t articulation = 0;
  event.actionTexte = parseEventMarks(&event, 0, 0, true, &bracket, &brace, &other, &glyphs, &slur, &markIndex, &pedal,
                                      &articulation, nullptr)
                          ? 1
                          : 0;
  event.markFlags = articulation;
  event.slurTicks = slur;
  if (!score) return;
  if (!bracket.empty() || !brace.empty()) score->markPresent[0] = 1;
  if (!other.empty()) score->markPresent[1] = 1;
  if (!glyphs.empty()) score->markPresent[2] = 1;
}

// The end rule of a group member, against the head's length.
void applyEndRule(ChainEvent& event, const SystemTimes& times, int voice, bool atSystemEnd, bool sameDuration) {
  int endTick = 0;
  int gap = overlapGap(times, event.nrEvenement, voice, atSystemEnd, endTick);
  if (sameDuration && gap == 0) {
    TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
    event.isOff = user && user->noteononly ? 0 : 1;
    event.arret = endRule(Wide{event.start} + event.duration);
    event.nbTickSynthese = event.nbTickEvenement;
    event.arretAffichageSynthese = event.arret;
  } else {
    event.isOff = 0;
    event.arret = legatoEnd(times, event.nrEvenement, voice, atSystemEnd);
    event.nbTickSynthese = sameDuration ? gap : event.nbTickEvenement;
    event.arretAffichageSynthese = sameDuration ? endTick : event.arret;
  }
  event.nbDebordementMesureSynthese =
      clampToInt((std::int64_t{event.nrTickDebutMesure} + event.nbTickSynthese) /
                 (std::int64_t{event.beatsPerMeasure} * kUnitTicks));
}

}  // namespace

const SystemTimes* compiledSystemTimes(const SystemRecord& system, int systemIndex) {
  if (systemIndex < 0 || systemIndex >= kMaxSystems) return nullptr;
  const SystemTimes& times = systemTimes[systemIndex];
  const int count = system.events.count();
  const bool read =
      static_cast<int>(times.events.size()) == count && static_cast<int>(times.synthesisRead.size()) == count;
  return times.system == &system && read ? &times : nullptr;
}

SystemTimes& systemTimesAt(const TavuPartition& score, int orderIndex) {
  int index = score.order.system[orderIndex];
  SystemTimes& times = systemTimes[index];
  SystemRecord* system = score.systems.at(index);
  if (times.system != system || static_cast<int>(times.events.size()) != system->events.count())
    readSystemTimes(*system, times);
  return times;
}

void compileTempoMarker(TempoRecord* record, ScoreEvent* event) {
  if (!record) record = event ? &event->chord.tuning.tempo : nullptr;
  if (!record) return;
  if (!record->actif) {
    if (compile.tempo) {
      copyMeasure(*record, *compile.tempo);
      record->actif = 0;
    }
    return;
  }
  if (compile.tempo) {
    record->shownDenominator = compile.tempo->shownDenominator;
    record->shownNumerator = compile.tempo->shownNumerator;
  }
  analyseMeasure(*record);
  int fastest = record->min, slowest = record->max;
  bool rangeNeeded = record->max == -1;
  if (!hasBeat(*record) || (rangeNeeded && !deriveTempoRange(*record, fastest, slowest))) {
    switchOffUnusable(*record);
    return;
  }
  if (!compile.tempo || record->denominateur != compile.tempo->denominateur ||
      record->numeratorSum != compile.tempo->numeratorSum) {
    if (event && (event->nrTick != 0 || event->nrUnite != 0)) {
      wxLogError("%s", wxGetTranslation("Erreur compilation : le changement de signature rythmique ne peut etre fait "
                                        "que sur le premier temps d'une mesure"));
      switchOff(*record);
      return;
    }
    compile.baseStart = event ? event->start : 0;
    compile.baseMeasure = event ? event->nrMesure : 0;
    compile.baseUnit = event ? event->nrUniteSysteme : 0;
  }
  compile.tempo = record;
  if (rangeNeeded) {
    record->min = fastest;
    record->max = slowest;
    record->microsecperquarter = -1;
  }
}

int compileScoreEvent(ScoreEvent& event, int index, const ItemParams* parent, UsedChannels& used, int systemIndex,
                      SystemRecord& system, bool imported) {
  TavuPartition* score = loadedScore();
  bool playable = isScoreEventVoiceA(&event);
  bool displayed = isScoreEventVoiceB(&event);
  if (event.duration >= 1) {
    inheritItemParams(&event.params, parent);
    if (playable || displayed)
      inheritChordParams(&event.chord, &event.params, selecteurHolderNone, scoreDocument, used);
    for (const NoteRecord* note : event.chord.listenote) {
      int track = note->params.track.effective;
      if (playable && score && track >= 0 && track < 16) score->trackUsed[track] = 1;
      if (displayed && score) {
        for (int* high : {&score->pitchHigh1, &score->pitchHigh2, &score->pitchHigh3})
          *high = std::max(*high, note->pitch);
        for (int* low : {&score->pitchLow1, &score->pitchLow2, &score->pitchLow3}) *low = std::min(*low, note->pitch);
      }
    }
  }
  event.nrSysteme = systemIndex;
  event.selectionne = 1;

  // Positions from a document may be anything: wide enough for any
  // product of them, then clamped.
  const TempoRecord& before = tempoInForce();
  Wide beatTicks = before.beatLength * kUnitTicks / 24;
  bool musical = !imported && event.start == -1;
  Wide beats;  // from the base
  if (musical) {
    beats = (Wide{event.nrMesure} - compile.baseMeasure) * before.beatsPerMeasure + event.nrUnite;
    event.start = clampToInt(Wide{event.nrTick} * beatTicks / kUnitTicks + beats * beatTicks + compile.baseStart);
  } else {
    // Products of two ints at most: 64 bits hold them, and divide faster.
    std::int64_t units = (std::int64_t{event.start} - compile.baseStart) * 24 / before.beatLength;
    std::int64_t wholeBeats = units / kUnitTicks;
    std::int64_t measures = wholeBeats / before.beatsPerMeasure;
    beats = wholeBeats;
    event.nrMesure = clampToInt(measures + compile.baseMeasure);
    event.nrUnite = clampToInt(wholeBeats - measures * before.beatsPerMeasure);
    event.nrTick = clampToInt(units - wholeBeats * kUnitTicks);
  }
  event.nrUniteSysteme = clampToInt(beats + compile.baseUnit);
  compileTempoMarker(nullptr, &event);
  const TempoRecord& tempo = tempoInForce();
  beatTicks = tempo.beatLength * kUnitTicks / 24;
  if (musical) {
    event.duration = clampToInt(Wide{event.nbTick} * beatTicks / kUnitTicks + Wide{event.nbUnite} * beatTicks);
  } else {
    std::int64_t length = std::int64_t{event.duration} * 24 / tempo.beatLength;
    event.nbUnite = clampToInt(length / kUnitTicks);
    event.nbTick = clampToInt(length - std::int64_t{event.nbUnite} * kUnitTicks);
  }

  std::int64_t measureLength = std::int64_t{tempo.beatsPerMeasure} * kUnitTicks;
  event.nbTickEvenement = clampToInt(std::int64_t{event.nbUnite} * kUnitTicks + event.nbTick);
  event.nrTickDebutMesure = clampToInt(std::int64_t{event.nrUnite} * kUnitTicks + event.nrTick);
  event.nbDebordementMesureEvenement =
      clampToInt((std::int64_t{event.nrTickDebutMesure} + event.nbTickEvenement - 1) / measureLength);

  std::int64_t lastTouched = event.nrMesure + std::max<std::int64_t>(std::int64_t{event.duration} - 1, 0) * 24 /
                                                  (std::int64_t{tempo.beatLength} * kUnitTicks) /
                                                  tempo.beatsPerMeasure;
  if (lastTouched > compile.lastMeasure) {
    compile.lastMeasure = clampToInt(lastTouched);
    system.dateFin = clampToInt(
        (Wide{compile.lastMeasure} - compile.baseMeasure + 1) * beatTicks * tempo.beatsPerMeasure + compile.baseStart);
  }

  if (event.nrMesure != compile.pendingMeasure) {
    compile.pendingMeasure = event.nrMesure;
    compile.pendingEvent = &event;
    compile.pendingIndex = index;
  } else if (event.chord.tuning.tempo.actif && event.nrTickDebutMesure == 0) {
    // A tempo change inside a measure moves to its first event, and the
    // measure is compiled again from there.
    TempoRecord& pending = compile.pendingEvent->chord.tuning.tempo;
    copyMeasure(pending, event.chord.tuning.tempo);
    pending.actif = 1;
    event.chord.tuning.tempo.actif = 0;
    --compile.pendingMeasure;
    return compile.pendingIndex;
  }

  readMarks(event, score);
  event.nrEvenement = index;
  return index + 1;
}

void compileSystem(SystemRecord& system, const ItemParams* parent, UsedChannels& used, int systemIndex) {
  TavuPartition* score = loadedScore();
  // The last compile's fillers go first: their ticks were measured in the
  // tempo of the place they took then, and read again they may land in a
  // measure that has events, leaving theirs to be filled once more. Nor
  // must one stand first in a measure an edit gave events, where it would
  // take a tempo change from them.
  dropMeasureFillers(system.events);
  compileEvents(system, parent, used, systemIndex);
  system.ton = tonicOf(system.key);
  system.nbMesure = clampToInt(Wide{std::max(compile.lastMeasure, 0)} + 1);
  // The layout tables stop at the 256th measure; so do the fillers.
  int laidOut = std::clamp(system.nbMesure, 0, kMaxMeasures);
  // The compile's entries hold the measures packed; a system past the
  // entries' table is read from its events.
  const SystemTimes* times = systemIndex >= 0 && systemIndex < kMaxSystems ? &systemTimes[systemIndex] : nullptr;
  std::bitset<kMaxMeasures> hasEvent;
  auto markMeasure = [&](int measure) {
    if (measure >= 0 && measure < kMaxMeasures) hasEvent.set(measure);
  };
  if (times)
    for (const ChainEvent& entry : times->events) markMeasure(entry.nrMesure);
  else
    for (const ScoreEvent* event : system.events) markMeasure(event->nrMesure);
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  bool slotted = score && systemIndex >= 0 && systemIndex < kMaxSystems &&
                 !(user && user->synthesisgraphical && user->voicegraphical);
  bool filled = false;
  for (int measure = 0; measure < laidOut; ++measure) {
    if (slotted) {
      auto& slot = layoutOf(*score).slots[systemIndex][measure];
      if (!slot) slot = newCompiledSlot();
      slot->count = slot->totalWidth = 0;
    }
    if (hasEvent.test(measure)) continue;
    // A full list leaves the measure without one, unsaid: the import or the
    // edit that filled the list has said so, and every compile would repeat it.
    if (!system.events.canInsertAt(system.events.count())) continue;
    ScoreEvent filler;
    filler.start = -1;
    filler.nrMesure = measure;
    filler.nrIndex = -1;
    filler.selectionne = 0;
    filler.measureFiller = 1;
    if (ScoreEvent* inserted = insertScoreEvent(system.events, &filler, system.events.count() - 1, -1, 0)) {
      inserted->nrMesure = measure;
      inserted->selectionne = 0;
      inserted->nrIndex = -1;
      filled = true;
    }
  }
  if (filled) compileEvents(system, parent, used, systemIndex);
  // The slots of measures the system no longer has go, so that a piece
  // running past its last measure is spaced as a first compile spaces it.
  if (slotted)
    for (int measure = laidOut; measure < kMaxMeasures; ++measure) layoutOf(*score).slots[systemIndex][measure].reset();

  if (!score || systemIndex < 0 || systemIndex >= kMaxSystems) return;
  auto& starts = layoutOf(*score).measureStart[systemIndex];
  Wide sum = 0;
  int next = 0;  // the first event of a measure at or after the one placed
  const auto& entries = systemTimes[systemIndex].events;
  const int count = static_cast<int>(entries.size());
  for (int measure = 0; measure < laidOut; ++measure) {
    while (next < count && entries[next].nrMesure < measure) ++next;
    starts[measure] = clampToInt(sum);
    if (next < count) sum += Wide{entries[next].beatsPerMeasure} * kUnitTicks;
  }
}

int overlapGap(const SystemTimes& times, int eventIndex, int voice, bool atSystemEnd, int& endTick) {
  const auto& events = times.events;
  const int count = static_cast<int>(events.size());
  if (eventIndex < 0 || eventIndex >= count) return 0;
  const ChainEvent& event = events[eventIndex];
  std::int64_t end = std::int64_t{event.start} + event.duration;
  endTick = clampToInt(end);
  if (atSystemEnd) return 0;
  std::int64_t earliest = end;
  if (times.inTimeOrder && voice == event.playedBy) {
    if (event.hasLaterStart) earliest = std::min<std::int64_t>(event.laterStartOfVoice, end);
  } else {
    // The list is in time order: the first such event is the earliest.
    for (int i = eventIndex + 1; i < count && events[i].start < end; ++i) {
      if (events[i].start > event.start && events[i].playedBy == voice) {
        earliest = events[i].start;
        break;
      }
    }
  }
  if (earliest == end) return 0;
  endTick = clampToInt(earliest);
  return clampToInt((earliest - event.start) * 24 / event.beatLength);
}

int legatoEnd(const SystemTimes& times, int eventIndex, int voice, bool atSystemEnd) {
  const auto& events = times.events;
  const int count = static_cast<int>(events.size());
  if (eventIndex < 0 || eventIndex >= count) return 0;
  const ChainEvent& event = events[eventIndex];
  Wide end = Wide{event.start} + event.duration;
  for (int i = eventIndex + 1; i < count && events[i].start <= end; ++i) {
    bool meets = events[i].start == end || Wide{events[i].start} + events[i].duration == end;
    if (meets && !atSystemEnd && events[i].playedBy == voice) return endRule(end);
  }
  return event.nbTickEvenement;
}

// How many entries ahead of a voice's walk their lines are asked for.
constexpr int kEntriesAhead = 32;

bool chainVoiceEvents(int voice) {
  TavuPartition* score = loadedScore();
  if (!score || voice < 0 || voice > 3) return false;
  VoiceChain& chain = chains[voice];
  ScorePosition& at = chain.cursor;
  ScoreEventFlags flags;
  SystemRecord* system = nullptr;
  if (!getScoreEvent(at.orderIndex, at.eventIndex, &system, flags) || flags.outOfRange) return false;
  SystemTimes* times = &systemTimesAt(*score, at.orderIndex);

  // Left unset: only the first memberCount are read, and clearing them
  // at every group cost more than the group.
  std::array<ChainEvent*, kMaxGroupMembers> members;
  int memberCount = 0, notes = 0;
  ChainEvent* head = nullptr;
  bool systemChangedSinceHead = false;
  bool atSystemEnd = flags.systemEnd;
  auto completeGroup = [&] {
    for (int i = 0; i < memberCount; ++i) members[i]->nbNote = notes;
    if (head) ++chain.groupCounter;
  };
  for (;;) {
    ChainEvent* event = &times->events[at.eventIndex];
    if (event->playedBy == voice) {
      score->voiceActive[voice] = 1;
      if (head && (event->start != head->start || systemChangedSinceHead || memberCount == kMaxGroupMembers)) {
        completeGroup();
        return true;
      }
      event->nrIndex = chain.groupCounter;
      notes += event->noteCount;
      members[memberCount++] = event;
      if (!head) {
        head = event;
        event->premierNrIndex = 1;
        if (ChainEvent* previous = chain.previousHead) {
          if (chain.previousHeadInSystem) previous->debutPremierNrIndexSuivant = event->start;
          if (event->nrTick == 0) {
            event->tempoPoint = 1;
          } else if (event->nrTick == previous->nrTick) {
            event->tempoPoint = 1;
            previous->tempoPoint = 1;
          }
        }
        event->hasGraceNote = event->gracenote;
        chain.previousHead = event;
        chain.previousHeadInSystem = true;
      } else {
        event->tempoPoint = head->tempoPoint;
        head->markFlags |= event->markFlags;
        if (event->gracenote) head->hasGraceNote = 1;
        event->premierNrIndex = 0;
      }
      if (event->slurTicks > 0) chain.slurUntil = slurEndTick(event->start, event->slurTicks);
      if (event->start < chain.slurUntil) head->markFlags |= kUnderSlur;
      bool sameDuration = true;
      for (int i = 0; i < memberCount; ++i) sameDuration = sameDuration && members[i]->duration == head->duration;
      applyEndRule(*event, *times, voice, atSystemEnd, sameDuration);
    } else if (event->trackVoice == voice) {
      event->nrIndex = -1;
      event->premierNrIndex = 0;
    }
    // Inside a system the step goes to the next entry of the voice, or to
    // the last, past entries it would leave alone; only the step out of the
    // system asks the play order.
    const int last = static_cast<int>(times->events.size()) - 1;
    if (at.eventIndex < last) {
      int next = at.eventIndex + 1;
      while (next < last && !(times->voices[next] & voiceBits(voice))) ++next;
      // The entries lie past the cache: ask for those the walk comes to next.
      const ChainEvent* ahead = &times->events[std::min(next + kEntriesAhead, last)];
      __builtin_prefetch(ahead, 1);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(ChainEvent) - 1, 1);
      at.eventIndex = next;
      atSystemEnd = times->lastWithNotes <= at.eventIndex;
      continue;
    }
    bool systemChanged = false;
    SystemRecord* left = system;
    bool inside = stepScoreEvent(at.eventIndex, at.orderIndex, systemChanged);
    if (systemChanged) {
      if (chain.previousHead && left) chain.previousHead->debutPremierNrIndexSuivant = left->dateFin;
      chain.previousHeadInSystem = false;
      chain.slurUntil = -1;
      if (head) systemChangedSinceHead = true;
    }
    if (!inside) {
      completeGroup();
      return false;
    }
    if (!getScoreEvent(at.orderIndex, at.eventIndex, &system, flags)) {
      completeGroup();
      return false;
    }
    times = &systemTimesAt(*score, at.orderIndex);
    atSystemEnd = times->lastWithNotes <= at.eventIndex;
  }
}

bool chainVoiceEventsIfPlayed(int voice) {
  TavuPartition* score = loadedScore();
  return score && voice >= 0 && voice < 4 && score->playmode[voice] == 1 && chainVoiceEvents(voice);
}

void compileScore(UsedChannels& used) {
  TavuPartition* score = loadedScore();
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!score || !user) return;
  score->trackUsed = {};
  score->pitchHigh1 = score->pitchHigh2 = score->pitchHigh3 = 0;
  score->pitchLow1 = score->pitchLow2 = score->pitchLow3 = 128;
  score->markPresent = {};
  compile.unusableTempoReported = false;
  compile.tempo = &score->tuning.tempo;
  // Entries of an earlier score are never taken for this one's.
  for (SystemTimes& times : systemTimes) times.system = nullptr;
  inheritItemParams(&score->params, &user->params);
  score->tuning.tempo.actif = 1;
  compileTempoMarker(&score->tuning.tempo, nullptr);
  Wide measuresBefore = 0;
  for (int i = 0; i < score->systems.count(); ++i) {
    SystemRecord& system = *score->systems.at(i);
    compileSystem(system, &score->params, used, i);
    system.offsetMesure = clampToInt(measuresBefore);
    measuresBefore += system.nbMesure;
  }
}

void chainScoreVoices() {
  TavuPartition* score = loadedScore();
  if (!score) return;
  chains = {};
  score->activeVoiceCount = 0;
  for (int voice = 0; voice < 4; ++voice) {
    score->voiceActive[voice] = 0;
    while (chainVoiceEventsIfPlayed(voice)) {
    }
    if (score->voiceActive[voice]) ++score->activeVoiceCount;
  }
  for (int i = 0; i < score->systems.count(); ++i)
    if (systemTimes[i].system == score->systems.at(i)) writeSystemTimes(systemTimes[i]);
}

void resetScoreCompile() { compile = {}; }

const TempoRecord& compiledBeat(const TempoRecord& tempo) { return hasBeat(tempo) ? tempo : defaultTempo(); }

int compiledMeasureStart(const ScoreEvent& event) {
  // `start` counts beatLength / 24 ticks for each of the unit's.
  Wide offset = Wide{event.nrTickDebutMesure} * compiledBeat(event.chord.tuning.tempo).beatLength / 24;
  return clampToInt(Wide{event.start} - offset);
}

void replaceMeasureEvents(ScoreEventList& table, int measure, const ScoreEventList& copied) {
  const ScoreEvent* first = nullptr;
  for (const ScoreEvent* event : table)
    if (event->nrMesure == measure) {
      first = event;
      break;
    }
  if (!first) return;
  Wide distance = copied.empty() ? 0 : Wide{compiledMeasureStart(*first)} - compiledMeasureStart(*copied.at(0));
  for (int i = table.count() - 1; i >= 0; --i)
    if (table.at(i)->nrMesure == measure) removeScoreEvent(table, i);
  for (const ScoreEvent* source : copied) {
    std::unique_ptr<ScoreEvent> moved = copyScoreEvent(source);
    moved->start = clampToInt(Wide{source->start} + distance);
    moved->nrMesure = measure;
    if (!insertScoreEvent(table, moved.get(), -1, 0, 0)) break;
  }
}

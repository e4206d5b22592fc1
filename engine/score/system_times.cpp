/*
 * Copies the timing and chained fields of a system's events into parallel arrays indexed by list
 * position, and copies the chained ones back after the walks. The arrays are sized first, then the
 * entries are read, then a backward pass derives the voice bits, the later starts and the last
 * event with a note. A snapshot taken at reading lets the write back touch just the events whose
 * fields changed. The event list must keep its order from read to write, as entries and events are
 * matched by index alone.
 */
#include "engine/score/system_times.h"

#include <array>

#include "engine/score/score_compiler.h"
#include "engine/solution.h"

// The order must follow the declaration of ChainedFields: the aggregate is filled by position, and
// two swapped ints would compile and land in each other's field.
ChainedFields chainedFieldsOf(const ScoreEvent& event) {
  return {event.nrIndex,        event.debutPremierNrIndexSuivant,
          event.arret,          event.nbNote,
          event.nbTickSynthese, event.nbDebordementMesureSynthese,
          event.arretAffichageSynthese,
          event.premierNrIndex, event.tempoPoint,
          event.markFlags,      event.hasGraceNote,
          event.isOff};
}

// Mirrors chainedFieldsOf: a chained field left out here would be found changed by the write back
// and still not reach the event.
void setChainedFields(ScoreEvent& event, const ChainedFields& fields) {
  event.nrIndex = fields.nrIndex;
  event.debutPremierNrIndexSuivant = fields.debutPremierNrIndexSuivant;
  event.arret = fields.arret;
  event.nbNote = fields.nbNote;
  event.nbTickSynthese = fields.nbTickSynthese;
  event.nbDebordementMesureSynthese = fields.nbDebordementMesureSynthese;
  event.arretAffichageSynthese = fields.arretAffichageSynthese;
  event.premierNrIndex = fields.premierNrIndex;
  event.tempoPoint = fields.tempoPoint;
  event.markFlags = fields.markFlags;
  event.hasGraceNote = fields.hasGraceNote;
  event.isOff = fields.isOff;
}

void startSystemTimes(SystemRecord& system, SystemTimes& times) {
  times.system = &system;
  times.events.resize(system.events.count());
  times.held.resize(system.events.count());
  // No synthesis runs while both rhythms are drawn graphically.
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  const bool synthesised = user && !(user->synthesisgraphical && user->voicegraphical);
  // Left empty, this array also tells readChainEvent to skip the synthesis fields.
  times.synthesisRead.resize(synthesised ? system.events.count() : 0);
}

void readChainEvent(const ScoreEvent& event, SystemTimes& times, int index) {
  const TavuPartition* score = currentSolution ? currentSolution->score.get() : nullptr;
  int track = event.params.track.effective;
  const TempoRecord& beat = compiledBeat(event.chord.tuning.tempo);
  ChainEvent& entry = times.events[index];
  ChainedFields& held = times.held[index];
  entry.start = event.start;
  entry.duration = event.duration;
  entry.playedBy = playingVoice(&event);
  // Only tracks 0-15 are looked up; another effective track, or no loaded score, gives kNoVoice.
  entry.trackVoice = score && track >= 0 && track < 16 ? score->voice[track] : kNoVoice;
  entry.nrEvenement = event.nrEvenement;
  entry.nrTick = event.nrTick;
  entry.nrTickDebutMesure = event.nrTickDebutMesure;
  entry.nbTickEvenement = event.nbTickEvenement;
  entry.slurTicks = event.slurTicks;
  entry.noteCount = event.chord.listenote.count();
  entry.beatLength = beat.beatLength;
  entry.beatsPerMeasure = beat.beatsPerMeasure;
  entry.gracenote = event.gracenote;
  entry.nrMesure = event.nrMesure;
  entry.nbDebordementMesureEvenement = event.nbDebordementMesureEvenement;
  entry.lineBreak = event.name.find('|') != std::string::npos ? 1 : 0;
  entry.tempo = &event.chord.tuning.tempo;
  // The snapshot is taken before the resets below, so a head mark or index left from the last
  // compile differs from the entry and is cleared in the event even if no walk reaches it.
  held = chainedFieldsOf(event);
  static_cast<ChainedFields&>(entry) = held;
  entry.nrIndex = -1;
  entry.tempoPoint = 0;
  // Only an event the chaining reaches heads a group or has grace notes:
  // one moved off its voice must not stay a head with its placeholder.
  entry.premierNrIndex = 0;
  entry.hasGraceNote = 0;
  entry.nbNote = entry.noteCount;
  if (index >= static_cast<int>(times.synthesisRead.size())) return;
  times.synthesisRead[index] = {event.voiceGroup.get(), event.staffGroup.get(),
                                beat.denominateur,      {beat.numerateur[0], beat.numerateur[1], beat.numerateur[2]},
                                beat.simpleMeter,       isScoreEventVoiceB(&event) ? std::uint8_t{1} : std::uint8_t{0}};
}

void summariseSystemTimes(SystemTimes& times) {
  auto bit = [](int voice, unsigned shift) {
    return voice >= 0 && voice < 4 ? static_cast<std::uint8_t>(1u << (voice + shift)) : std::uint8_t{0};
  };
  times.voices.resize(times.events.size());
  times.lastWithNotes = -1;
  times.inTimeOrder = true;
  // Per voice, walking back: the nearest later start, and the nearest
  // later one past that.
  struct Later {
    int nearest = 0, past = 0;
    bool hasNearest = false, hasPast = false;
  };
  std::array<Later, 4> later{};
  for (std::size_t i = times.events.size(); i-- > 0;) {
    ChainEvent& entry = times.events[i];
    if (i + 1 < times.events.size() && times.events[i + 1].start < entry.start) times.inTimeOrder = false;
    // An event played by voice 1 on a track of voice 2 gives 2 | 64 = 66.
    times.voices[i] = bit(entry.playedBy, 0) | bit(entry.trackVoice, 4);
    if (entry.noteCount > 0 && times.lastWithNotes < 0) times.lastWithNotes = static_cast<int>(i);
    const int voice = entry.playedBy;
    if (voice < 0 || voice >= 4) continue;
    Later& of = later[voice];
    // Equal starts need the second value. For starts 0, 480, 480, 960 of one voice, the last 480
    // takes 960 from nearest, the first 480 finds nearest equal to its own start and takes 960
    // from past, and 0 takes 480.
    const bool nearestLater = of.hasNearest && of.nearest > entry.start;
    entry.hasLaterStart = nearestLater || of.hasPast ? 1 : 0;
    entry.laterStartOfVoice = nearestLater ? of.nearest : of.past;
    if (!of.hasNearest || entry.start < of.nearest) {
      of.past = of.nearest;
      of.hasPast = of.hasNearest;
      of.nearest = entry.start;
      of.hasNearest = true;
    }
  }
}

void readSystemTimes(SystemRecord& system, SystemTimes& times) {
  startSystemTimes(system, times);
  for (int i = 0; i < system.events.count(); ++i) readChainEvent(*system.events.at(i), times, i);
  summariseSystemTimes(times);
}

void writeSystemTimes(const SystemTimes& times) {
  // Events added or removed since the read would shift the indexes, so nothing is written then.
  if (!times.system || static_cast<int>(times.events.size()) != times.system->events.count()) return;
  for (int i = 0; i < times.system->events.count(); ++i) {
    const ChainedFields& chained = times.events[i];
    if (chained != times.held[i]) setChainedFields(*times.system->events.at(i), chained);
  }
}

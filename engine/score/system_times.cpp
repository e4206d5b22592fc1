#include "engine/score/system_times.h"

#include "engine/score/score_compiler.h"
#include "engine/solution.h"

void readChainEvent(const ScoreEvent& event, ChainEvent& entry) {
  const TavuPartition* score = currentSolution ? currentSolution->score.get() : nullptr;
  int track = event.params.track.effective;
  const TempoRecord& beat = compiledBeat(event.chord.tuning.tempo);
  entry.start = event.start;
  entry.duration = event.duration;
  entry.playedBy = playingVoice(&event);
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
  entry.premierNrIndex = event.premierNrIndex;
  entry.tempoPoint = event.tempoPoint;
  entry.markFlags = event.markFlags;
  entry.hasGraceNote = event.hasGraceNote;
  entry.isOff = event.isOff;
  entry.nrIndex = event.nrIndex;
  entry.debutPremierNrIndexSuivant = event.debutPremierNrIndexSuivant;
  entry.arret = event.arret;
  entry.nbNote = event.nbNote;
  entry.nbTickSynthese = event.nbTickSynthese;
  entry.nbDebordementMesureSynthese = event.nbDebordementMesureSynthese;
  entry.arretAffichageSynthese = event.arretAffichageSynthese;
}

void summariseSystemTimes(SystemTimes& times) {
  auto bit = [](int voice, unsigned shift) {
    return voice >= 0 && voice < 4 ? static_cast<std::uint8_t>(1u << (voice + shift)) : std::uint8_t{0};
  };
  times.voices.resize(times.events.size());
  times.lastWithNotes = -1;
  for (std::size_t i = 0; i < times.events.size(); ++i) {
    const ChainEvent& entry = times.events[i];
    times.voices[i] = bit(entry.playedBy, 0) | bit(entry.trackVoice, 4);
    if (entry.noteCount > 0) times.lastWithNotes = static_cast<int>(i);
  }
}

void readSystemTimes(SystemRecord& system, SystemTimes& times) {
  times.system = &system;
  times.events.resize(system.events.count());
  for (int i = 0; i < system.events.count(); ++i) readChainEvent(*system.events.at(i), times.events[i]);
  summariseSystemTimes(times);
}

void writeSystemTimes(const SystemTimes& times) {
  if (!times.system || static_cast<int>(times.events.size()) != times.system->events.count()) return;
  for (int i = 0; i < times.system->events.count(); ++i) {
    const ChainEvent& entry = times.events[i];
    ScoreEvent& event = *times.system->events.at(i);
    event.premierNrIndex = entry.premierNrIndex;
    event.tempoPoint = entry.tempoPoint;
    event.markFlags = entry.markFlags;
    event.hasGraceNote = entry.hasGraceNote;
    event.isOff = entry.isOff;
    event.nrIndex = entry.nrIndex;
    event.debutPremierNrIndexSuivant = entry.debutPremierNrIndexSuivant;
    event.arret = entry.arret;
    event.nbNote = entry.nbNote;
    event.nbTickSynthese = entry.nbTickSynthese;
    event.nbDebordementMesureSynthese = entry.nbDebordementMesureSynthese;
    event.arretAffichageSynthese = entry.arretAffichageSynthese;
  }
}

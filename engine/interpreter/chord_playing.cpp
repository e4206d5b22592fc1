#include "engine/interpreter/chord_playing.h"

#include "engine/interpreter/key_marks.h"
#include "engine/interpreter/pending_notes.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/midi_clock_output.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"

namespace {
const SliderList* curvesOf(int documentKind) {
  if (!currentSolution) return nullptr;
  if (documentKind == 0 && currentSolution->translator) return &currentSolution->translator->curves;
  if (documentKind == 1 && currentSolution->score) return &currentSolution->score->curves;
  if (documentKind == 2 && currentSolution->user) return &currentSolution->user->curves;
  return nullptr;
}

int ticksToMs(long ticks) { return static_cast<int>(tempoMsPerBeat.load() / 960.0 * ticks); }
}  // namespace

void playChord(ChordRecord* chord, int noteCount, int triggerPitch, int triggerVelocity, int triggerChannel, int keys,
               int keyOffset, int hold, int a, int b) {
  if (!chord) return;
  // Its held notes would be overwritten by the new ones and never stop.
  stopChord(chord);
  applyTuning(&chord->tuning, -1);
  chord->playing = 1;
  bool zeroAlea = currentSolution && currentSolution->user && currentSolution->user->zeroalea;
  for (int i = 0; i < chord->listenote.count(); ++i)
    playChordNote(*chord->listenote.at(i), triggerPitch, triggerVelocity, triggerChannel, keys, noteCount, keyOffset,
                  i == 0 && zeroAlea, hold, a, b, i == 0);
}

void playChordNote(NoteRecord& note, int triggerPitch, int triggerVelocity, int triggerChannel, int keys, int noteCount,
                   int keyOffset, bool zeroRandom, int hold, int a, int b, bool isFirst) {
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!user) return;
  const ItemParams& p = note.params;
  if (p.vol.effective < 2) return;

  int factor = interpolateCurve(p.vol.effective, user->compressor, &user->curves);
  float stretch = 1.0f + (static_cast<float>(keys) / std::max(1, noteCount) - 1.0f) * user->compenschord / 128.0f;
  int velocity = scaleByCurveFactor(static_cast<int>(static_cast<float>(triggerVelocity) * stretch), factor);
  if (!zeroRandom) velocity = humaniseValue(velocity, p.randomvol.effective, 1, 127);

  int delay = note.start > 0 ? ticksToMs(note.start) : 0;
  if (!zeroRandom) delay = humaniseValue(delay, p.randomdelay.effective, 0, 1000);

  int pitch = note.pitch + user->transpose + keyOffset;
  if (pitch < 0 || pitch > 127) return;

  velocity = applyDeviceCurves(velocity, p.chan.effective, pitch, note.velocitycurve, curvesOf(note.curveSource));
  velocity = clampInt(applyPitchCurve(velocity, p.track.effective, user->maitre), 1, 127);

  int physical = sendNoteOnExtended(pitch, velocity, p.chan.effective, delay, isFirst ? a : -1, isFirst ? b : -1);
  if (physical < 0) return;
  // A note meant to last as long as its key, whose trigger has no release
  // (a programme change, or the velocity-0 entries of a reset or of All
  // Note Off), would never stop: it is held by its chord instead.
  bool keyCanRelease = triggerVelocity > 0 && triggerPitch < kProgramPitchBase;
  if (note.end == 0 && hold == 0 && !keyCanRelease) {
    note.heldChannel = physical;
    note.heldPitch = pitch;
    note.heldVelocity = velocity;
  } else if ((note.end == 0 && hold == 0) || hold < 0) {
    // A trigger velocity of 0 (programme triggers, resets) must not divide
    // by zero: the ratio uses it clamped to 1..127, as direct play does.
    registerPendingNote(triggerPitch, triggerChannel, pitch, velocity * 64 / clampInt(triggerVelocity, 1, 127),
                        physical, delay, hold < 0 ? -hold : 0, a, b, isFirst);
  } else if (note.end > 0 || hold > 0) {
    sendNoteOff(pitch, velocity, physical, delay + ticksToMs(static_cast<long>(note.end) + hold), isFirst ? a : -1,
                isFirst ? b : -1);
  } else {
    note.heldChannel = physical;
    note.heldPitch = pitch;
    note.heldVelocity = velocity;
  }
}

void stopChord(ChordRecord* chord) {
  if (!chord || chord->playing != 1) return;
  chord->playing = 0;
  for (NoteRecord* note : chord->listenote) stopChordNote(*note);
}

void stopChordNote(NoteRecord& note) {
  if (note.end > 0 || note.heldChannel < 0) return;
  sendNoteOffEntry(clampInt(note.heldPitch, 0, 127), clampInt(note.heldVelocity, 0, 127),
                   clampInt(note.heldChannel, 0, 15), 0);
  postMonitorKeyMark(note.heldPitch, note.heldChannel, -1, -1, false, false);
  note.heldChannel = -1;
}

int measureScoreTempo(const ScoreEvent& event, const ScoreEvent* next) {
  platform::TimeMs now = platform::nowMs();
  ScoreTempoReference& reference = scoreTempoReference;
  // Before a reference exists, the first event played only sets one.
  const bool timed = reference.start >= 0;
  if (timed) {
    playerTempoSet = true;
    int ticks = event.start - reference.start;
    if (event.tempoPoint && ticks > 0 && reference.beatLength > 0) {
      float beats = static_cast<float>(24 * ticks) / static_cast<float>(960 * reference.beatLength);
      int tempo = static_cast<int>(static_cast<float>(platform::msUntil(reference.time, now)) / beats);
      tempoMsPerBeat = tempo == 0 ? 1 : tempo;
      const TavuMateriel* hardware = currentSolution ? currentSolution->hardware.get() : nullptr;
      if (hardware) setMidiClock(hardware->clockin, hardware->clockout, tempoMsPerBeat);
    }
  }
  if (event.tempoPoint) reference = {event.start, now, event.chord.tuning.tempo.beatLength};
  if (!timed || !next || next->nrSysteme != event.nrSysteme) return 0;
  long ms =
      (static_cast<long>(next->nrUnite - event.nrUnite) * 960 - event.nrTick + next->nrTick) * tempoMsPerBeat / 960;
  return static_cast<int>(std::min(ms, 750L));
}

int currentScoreVoice() {
  if (lastScoreVoice != -1) return lastScoreVoice;
  const TavuPartition* score = currentSolution ? currentSolution->score.get() : nullptr;
  if (score)
    for (int voice = 0; voice < 4; ++voice)
      if (score->voiceActive[voice] == 1) return voice;
  return -1;
}

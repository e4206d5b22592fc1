#include "engine/interpreter/chord_playing.h"

#include <algorithm>
#include <climits>
#include <cstdint>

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

// Lengths and delays come from documents: any int, and sums of them.
int ticksToMs(std::int64_t ticks) { return saturateToInt(tempoMsPerBeat.load() / 960.0 * static_cast<double>(ticks)); }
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
  int velocity = scaleByCurveFactor(saturateToInt(static_cast<float>(triggerVelocity) * stretch), factor);
  if (!zeroRandom) velocity = humaniseValue(velocity, p.randomvol.effective, 1, 127);

  int delay = note.start > 0 ? ticksToMs(note.start) : 0;
  if (!zeroRandom) delay = humaniseValue(delay, p.randomdelay.effective, 0, 1000);

  std::int64_t sounding = std::int64_t{note.pitch} + user->transpose + keyOffset;
  if (sounding < 0 || sounding > 127) return;
  const int pitch = static_cast<int>(sounding);

  velocity = applyDeviceCurves(velocity, p.chan.effective, pitch, note.velocitycurve, curvesOf(note.curveSource));
  velocity = clampInt(applyPitchCurve(velocity, p.track.effective, user->maitre), 1, 127);

  int physical = sendNoteOnExtended(pitch, velocity, p.chan.effective, delay, isFirst ? a : -1, isFirst ? b : -1);
  if (physical < 0) return;
  // A note meant to last as long as its key, whose trigger has no release
  // (a programme change, or the velocity-0 entries of a reset or of All
  // Note Off), would never stop: it is held by its chord instead.
  if (note.end == 0 && hold == 0 && !triggerHasRelease(triggerPitch, triggerVelocity)) {
    note.heldChannel = physical;
    note.heldPitch = pitch;
    note.heldVelocity = velocity;
  } else if ((note.end == 0 && hold == 0) || hold < 0) {
    // A trigger velocity of 0 (programme triggers, resets) must not divide
    // by zero: the ratio uses it clamped to 1..127, as direct play does.
    registerPendingNote(triggerPitch, triggerChannel, pitch, velocity * 64 / clampInt(triggerVelocity, 1, 127),
                        physical, delay, hold < 0 ? -std::max(hold, -INT_MAX) : 0, a, b, isFirst);
  } else if (note.end > 0 || hold > 0) {
    sendNoteOff(pitch, velocity, physical,
                saturateToInt(static_cast<double>(delay) + ticksToMs(std::int64_t{note.end} + hold)), isFirst ? a : -1,
                isFirst ? b : -1);
  } else {
    note.heldChannel = physical;
    note.heldPitch = pitch;
    note.heldVelocity = velocity;
  }
}

bool triggerHasRelease(int triggerPitch, int triggerVelocity) {
  return triggerVelocity > 0 && triggerPitch < kProgramPitchBase;
}

void stopChord(ChordRecord* chord) {
  if (!chord || chord->playing != 1) return;
  chord->playing = 0;
  for (NoteRecord* note : chord->listenote) stopChordNote(*note);
}

void stopChordNote(NoteRecord& note) {
  // The held fields say what sounds: a length the note was given since it
  // started must not keep it sounding.
  if (note.heldChannel < 0) return;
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
    std::int64_t ticks = std::int64_t{event.start} - reference.start;
    if (event.tempoPoint && ticks > 0 && reference.beatLength > 0) {
      double beats = static_cast<double>(24 * ticks) / (960.0 * reference.beatLength);
      double pace = platform::msUntil(reference.time, now) / beats;
      // A pace no clock could give is a pause or a slip, not a tempo.
      if (pace >= kFastestBeatMs && pace <= kSlowestBeatMs) {
        tempoMsPerBeat = static_cast<int>(pace);
        const TavuMateriel* hardware = currentSolution ? currentSolution->hardware.get() : nullptr;
        if (hardware) setMidiClock(hardware->clockin, hardware->clockout, tempoMsPerBeat);
      }
    }
  }
  if (event.tempoPoint) reference = {event.start, now, event.chord.tuning.tempo.beatLength};
  if (!timed || !next || next->nrSysteme != event.nrSysteme) return 0;
  double units = (static_cast<double>(next->nrUnite) - event.nrUnite) * 960 - event.nrTick + next->nrTick;
  return static_cast<int>(std::clamp(units * tempoMsPerBeat / 960, 0.0, 750.0));
}

int currentScoreVoice() {
  if (lastScoreVoice != -1) return lastScoreVoice;
  const TavuPartition* score = currentSolution ? currentSolution->score.get() : nullptr;
  if (score)
    for (int voice = 0; voice < 4; ++voice)
      if (score->voiceActive[voice] == 1) return voice;
  return -1;
}

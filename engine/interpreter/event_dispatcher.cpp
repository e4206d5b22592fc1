/*
 * Routes one input event at a time. A release only ends pending notes; a press passes through
 * transposition, tap tempo and the recogniser table, and reaches playDirect if nothing consumed it
 * or a selector set passToDirectPlay. Recognisers talk to playDirect through the flags of the
 * shared DispatchContext. Notes played directly are registered as pending under their input key,
 * which is how the later release finds them.
 */
#include "engine/interpreter/event_dispatcher.h"

#include <tuple>

#include "engine/interpreter/pending_notes.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/trigger_matching.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_clock_output.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "engine/status_message.h"

namespace {
// Updated by each accepted tap, even one that gives no tempo, so the next interval starts from the
// latest tap.
platform::TimeMs lastTapTime = 0;

bool offer(bool (*recogniser)(DispatchContext&), DispatchContext& event) { return recogniser && recogniser(event); }
}  // namespace

// One table for the whole run: a replaced entry stays replaced until it is set back.
Recognisers& recognisers() {
  static Recognisers table;
  return table;
}

void setTransposition(int halfTones, bool notify) {
  if (currentSolution && currentSolution->user) currentSolution->user->transpose = halfTones;
  if (notify) pushGuiMessage(0, GUI_TRANSPOSITION, -1, -1);
}

bool handleTranspositionTriggers(DispatchContext& event) {
  if (event.kind != EngineEvent::press || !currentSolution) return false;
  TavuUtilisateur& user = *currentSolution->user;
  for (auto [trigger, step, text] : {std::tuple{&user.transposeup, 1, StatusText::transposeUp},
                                     std::tuple{&user.transposedown, -1, StatusText::transposeDown}}) {
    if (firesOn(*trigger, event) <= 0) continue;
    setStatusMessage(text);
    setTransposition(user.transpose + step, true);
    return true;
  }
  return false;
}

// Fits the interval to a whole number of beats, up to 8. With bounds 400 to 600, 1000 ms fails for
// one beat but fits two (800 to 1200) and gives 500.
int tempoFromTap(int interval, int min, int max, bool simpleMeter) {
  if (interval >= min) {
    for (int k = 1; k <= 8; ++k)
      if (k * min <= interval && interval <= k * max) return interval / k;
    return 0;
  }
  // Taps on subdivisions of the beat: halves and quarters, or in a compound
  // meter thirds and sixths.
  const int first = simpleMeter ? 2 : 3;
  // With the same bounds, 250 ms in a simple meter lies within 200 to 300 and gives 500; in a
  // compound meter it fits neither 133 to 200 nor 66 to 100 and gives 0.
  for (int subdivisions : {first, 2 * first})
    if (min / subdivisions <= interval && interval <= max / subdivisions) return interval * subdivisions;
  return 0;
}

bool tapTempo(DispatchContext& event) {
  if (!currentSolution) return false;
  const TavuMateriel& hardware = *currentSolution->hardware;
  TavuUtilisateur& user = *currentSolution->user;
  // While clockin is set, taps are declined here and the key goes on to the other recognisers.
  if (hardware.clockin || firesOn(user.taptempo, event) <= 0) return false;
  setStatusMessage(StatusText::tapTempo);
  platform::TimeMs now = platform::nowMs();
  int interval = platform::msUntil(lastTapTime, now);
  lastTapTime = now;
  int tempo = tempoFromTap(interval, currentTempoRecord.min, currentTempoRecord.max, currentMeterSimple);
  if (tempo > 0) {
    tempoMsPerBeat = tempo;
    playerTempoSet = true;
    setMidiClock(hardware.clockin, hardware.clockout, tempo);
    if (user.volumetempo) {
      user.maitre = event.value;
      pushGuiMessage(0, GUI_MASTER_VOLUME, -1, -1);
    }
  }
  return true;
}

void playDirect(DispatchContext& event) {
  // The key served as a trigger and no selector lets it sound, so it stays silent.
  if (event.triggerMatched && !event.passToDirectPlay) {
    event.triggerMatched = false;
    return;
  }
  if (!currentSolution || event.pitchCode >= 128 || event.channel < 0 || event.channel > 15) return;
  const TavuMateriel& hardware = *currentSolution->hardware;
  const TavuUtilisateur& user = *currentSolution->user;
  int mode = hardware.thru[event.channel];
  if (mode <= 0) return;
  int pitch = mode == 2 ? event.pitchCode + user.transpose : event.pitchCode;
  // A transposition can push a key past the MIDI range: nothing to play.
  if (pitch < 0 || pitch > 127) return;
  int velocity = event.value, delay = 0;
  if (!user.zeroalea) {
    delay = humaniseValue(0, user.params.randomdelay.effective, 0, 1000);
    velocity = humaniseValue(event.value, user.params.randomvol.effective, 1, 127);
  }
  velocity = applyDeviceCurves(velocity, event.channel, pitch, -1, &hardware.curves);
  velocity = clampInt(applyPitchCurve(velocity, hardware.mixthru ? event.channel : 16, user.maitre), 1, 127);
  int physical = sendNoteEvent(event.kind, pitch, velocity, event.channel, delay);
  // Registered under the untransposed key, so the release still matches if the transposition
  // changes meanwhile. The ratio is in 64ths: 100 played for an input of 80 gives 80, and 64 means
  // unchanged.
  if (physical >= 0)
    registerPendingNote(event.pitchCode, event.channel, pitch, velocity * 64 / clampInt(event.value, 1, 127), physical,
                        delay, 0, -1, -1, true);
}

void dispatchPerformanceEvent(const EngineEvent& engineEvent) {
  DispatchContext event{engineEvent.kind, engineEvent.pitchCode, engineEvent.value, engineEvent.channel};
  bool consumed = handleTranspositionTriggers(event);
  if (event.kind == EngineEvent::release) {
    releasePendingNotes(event.kind, event.pitchCode, event.value, event.channel, 0, 0);
    return;
  }
  if (event.kind != EngineEvent::press) return;
  const Recognisers& r = recognisers();
  consumed |= tapTempo(event);
  consumed |= offer(r.handleScoreTriggers, event);
  // Offered even when an earlier recogniser consumed the press.
  bool allNotesOffConsumed = offer(r.allNoteOff, event);
  if (!allNotesOffConsumed && !consumed && !offer(r.playScoreVoice, event)) {
    // These selectors are all offered the press, even after one consumes it, so one key can drive
    // several of them.
    for (auto selector : {r.selectStyle, r.selectCell, r.selectCellSequence, r.selectCellMapping, r.selectUserMapping,
                          r.selectUserSequence, r.selectStyleMapping})
      consumed |= offer(selector, event);
    // Offered last and whatever came before; direct play follows only if neither it nor the others
    // consumed the press.
    if (!offer(r.selectStyleSequence, event) && !consumed) {
      playDirect(event);
      return;
    }
  }
  if (event.passToDirectPlay) playDirect(event);
}

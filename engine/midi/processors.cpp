/*
 * Runs MIDI messages through the hardware document's rules on the input, thru and output paths.
 * The three path functions share applyList, which hands the message from rule to rule, each seeing
 * what the one before rewrote, and stops at a cancelled result. A note-on that survives then gets
 * its path's velocity step: balances and input curves, no change, or output curves. Rules also
 * have side effects: they move the user document's channel or master volume, and inject notes
 * derived from the per-channel history in minMax.
 */
#include "engine/midi/processors.h"

#include <array>
#include <mutex>

#include "engine/engine_locks.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/keyboard_balances.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_trace.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "platform/clock/clock.h"

std::atomic<bool> hardwareReady{false};

namespace {
// Per channel, under processorMutex: the last five data-2 values.
struct MinMaxTrack {
  std::array<int, 5> values{};
  // Index of the oldest value, which the next call compares with and then overwrites.
  int next = 0;
  int lastDifference = 0;
};
std::array<MinMaxTrack, 16> minMax;

// Status is the low byte, then data 1, data 2 and byte 3. Each helper clears one byte and sets it
// again: withData2(0x403C90, 100) gives 0x643C90.
MidiMsg withStatus(MidiMsg msg, int status) { return (msg & ~0xFFu) | static_cast<MidiMsg>(status & 0xFF); }
MidiMsg withData1(MidiMsg msg, int value) { return (msg & ~0xFF00u) | static_cast<MidiMsg>(value & 0xFF) << 8; }
MidiMsg withData2(MidiMsg msg, int value) { return (msg & ~0xFF0000u) | static_cast<MidiMsg>(value & 0xFF) << 16; }
MidiMsg withByte3(MidiMsg msg, int value) { return (msg & 0xFFFFFFu) | static_cast<MidiMsg>(value & 0xFF) << 24; }

// Compares v with the value five calls earlier and sends a note when the trend turns: on when it
// starts to rise, off when it starts to fall. After a reset, 10, 20, 30, 20, 5 send one note-on,
// at 10; a further 5 is below the stored 10 and sends the note-off. Values from 126 up are not
// recorded at all.
void sendMinMaxNotes(int v, int pitch, int channel) {
  if (v >= 126) return;
  MinMaxTrack& track = minMax[channel];
  int difference = v - track.values[track.next];
  track.values[track.next] = v;
  track.next = nextIndexWrap(track.next, 5);
  int previous = track.lastDifference;
  track.lastDifference = difference;
  if (previous <= 0 && difference > 0) injectMidiMessage(makeMidiMsg(0x90 | channel, pitch, v));
  if (previous >= 0 && difference < 0) injectMidiMessage(makeMidiMsg(0x80 | channel, pitch, 0));
}

const SliderList* hardwareCurves() {
  return currentSolution && currentSolution->hardware ? &currentSolution->hardware->curves : nullptr;
}

// Holds processorMutex over the whole list while applyProcessor takes it again for each rule, so
// the mutex has to be recursive. `each` gets the message as the rules left it, with its new
// channel and pitch, and returns the velocity.
template <typename Each>
MidiMsg applyList(MidiMsg msg, ProcessorList TavuMateriel::*list, int port, Each&& each) {
  if (!hardwareReady) return msg;
  // The engine lock replaces the hardware record while it holds this mutex.
  std::lock_guard lock(processorMutex);
  if (!currentSolution || !currentSolution->hardware) return msg;
  MidiMsg m = msg;
  for (ProcessorRecord* processor : currentSolution->hardware.get()->*list) {
    m = applyProcessor(m, *processor, port);
    if (midiMsgCommand(midiMsgStatus(m)) == 0) return m;
  }
  // A note-on that comes out with the note-on status stays a note-on: a
  // velocity of 0 would make it a note-off, and its key's release would
  // then find nothing to stop.
  bool noteOn = isNoteOnMsg(msg) && midiMsgCommand(midiMsgStatus(m)) == 9;
  if (noteOn) m = withData2(m, clampInt(each(m), 1, 127));
  return m;
}
}  // namespace

int adjustSliderValue(int current, int v, ProcessorRecord& p) {
  if (!p.autoadjust) return v;
  if (p.adjustInReference == -1) {
    // Held to 1..126 so that neither in nor 127 - in can be a zero divisor below.
    p.adjustInReference = clampInt(v, 1, 126);
    p.adjustOutReference = clampInt(current, 1, 126);
  }
  int in = p.adjustInReference, out = p.adjustOutReference;
  // Two straight lines meet at the reference pair. With in 40 and out 80, v 20 gives 40, v 40
  // gives 80, and v 100 gives 60 * 47 / 87 + 80 = 112.
  int result = v <= in ? v * out / in : (v - in) * (127 - out) / (127 - in) + out;
  return clampInt(result, 0, 127);
}

MidiMsg applyProcessor(MidiMsg msg, ProcessorRecord& p, int port) {
  std::lock_guard lock(processorMutex);
  if (p.actif != 1) return msg;
  int command = midiMsgCommand(midiMsgStatus(msg));
  // Filters test the message as it came in, before this rule rewrites it; -1 matches anything.
  if ((p.type != -1 && p.type != command) || (p.port != -1 && p.port != port) ||
      (p.chan != -1 && p.chan != midiMsgChannel(msg)) || (p.data1 != -1 && p.data1 != midiMsgData1(msg)) ||
      (p.data2 != -1 && p.data2 != midiMsgData2(msg)))
    return msg;
  MidiMsg m = msg;
  // Leaves only the channel, so the command nibble becomes 0. The steps below still run: a
  // cancelled controller can still move a slider.
  if (p.cancel) m = withStatus(m, midiMsgChannel(m));
  if (p.chandest != -1) m = withStatus(m, (midiMsgStatus(m) & 0xF0) | (p.chandest & 15));
  if (p.typedest != -1) m = withStatus(m, (p.typedest & 15) << 4 | midiMsgChannel(m));
  // Rewritten data stays data: a byte above 127 would read as a status.
  if (p.data1dest != -1) m = withData1(m, clampInt(p.data1dest, 0, 127));
  if (p.data2dest != -1) m = withData2(m, clampInt(p.data2dest, 0, 127));
  const SliderList* curves = hardwareCurves();
  if (p.nrfx1 != -1) m = withData1(m, clampInt(interpolateCurve(midiMsgData1(m), p.nrfx1, curves), 0, 127));
  if (p.nrfx2 != -1) m = withData2(m, clampInt(interpolateCurve(midiMsgData2(m), p.nrfx2, curves), 0, 127));
  if (p.nrfx3 != -1) m = withByte3(m, interpolateCurve(static_cast<int>(m >> 24), p.nrfx3, curves));
  if (p.pitchminmax != -1) sendMinMaxNotes(midiMsgData2(m), p.pitchminmax, midiMsgChannel(m));
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (p.slider && user) {
    // Uses the rewritten channel, so chandest also chooses which track's volume moves. The message
    // then carries the adjusted position instead of the controller's own value.
    LiveInt& volume = user->trackVolume[midiMsgChannel(m)];
    volume = adjustSliderValue(volume, midiMsgData2(m), p);
    m = withData2(m, volume);
    pushGuiMessage(m, GUI_CHANNEL_VOLUME, -1, -1);
  }
  if (p.slidermaster && user) {
    user->maitre = adjustSliderValue(user->maitre, midiMsgData2(m), p);
    m = withData2(m, user->maitre);
    pushGuiMessage(m, GUI_MASTER_VOLUME, -1, -1);
  }
  return m;
}

MidiMsg applyInputProcessors(MidiMsg msg, int device) {
  return applyList(msg, &TavuMateriel::inputProcessors, device, [&](MidiMsg m) {
    int pitch = midiMsgData1(m);
    if (device >= 0 && device < kMidiInDevices) {
      // Recorded after the rules but before balances and curves, so this is not the final
      // velocity.
      lastInputNotePitch[device] = pitch;
      lastInputNoteVelocity[device] = midiMsgData2(m);
      lastInputNoteChannel[device] = midiMsgChannel(m);
      inputNoteCount[device] = inputNoteCount[device] + 1;
    }
    return applyInputCurves(applyKeyboardBalances(midiMsgData2(m), pitch, midiMsgChannel(m), device), pitch);
  });
}

MidiMsg applyThruProcessors(MidiMsg msg, int device) {
  return applyList(msg, &TavuMateriel::thruProcessors, device, [](MidiMsg m) { return midiMsgData2(m); });
}

MidiMsg applyOutputProcessors(MidiMsg msg, int port) {
  return applyList(msg, &TavuMateriel::outputProcessors, port,
                   [](MidiMsg m) { return applyOutputCurves(midiMsgData2(m), midiMsgData1(m)); });
}

MidiMsg processedForPort(MidiMsg msg, int port) {
  MidiMsg m = applyOutputProcessors(msg, port);
  if (midiMsgCommand(midiMsgStatus(m)) != 0) return m;
  if (midiTraceEnabled())
    wxLogVerbose("MidiOut %s t=%ld port=%d [%d.%d/%d/%d] CANCEL\n", midiEventKindNames[midiMsgKind(msg)],
                 static_cast<long>(platform::nowMs()), port, midiMsgCommand(midiMsgStatus(msg)), midiMsgChannel(msg),
                 midiMsgData1(msg), midiMsgData2(msg));
  return 0;
}

void resetProcessorState() {
  std::lock_guard lock(processorMutex);
  minMax = {};
}

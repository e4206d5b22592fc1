#include "engine/midi/output_dispatch.h"

#include <wx/log.h>

#include "engine/engine_steps.h"
#include "engine/midi/delayed_send_table.h"
#include "engine/midi/drop_counter.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_clock_output.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/midi_trace.h"
#include "engine/midi/output_ports.h"
#include "engine/numeric_helpers.h"
#include "platform/midi/midi_bytes.h"

namespace {
DropCounter droppedNoteOns{"Delayed-send table", "note-ons dropped"};

void traceSend(MidiMsg msg, int delayMs, int port) {
  if (!midiTraceEnabled()) return;
  long now = static_cast<long>(platform::nowMs());
  wxLogVerbose("MidiOut %s t=%ld ( %ld + %d) port= %d [%d.%d/%d/%d] latence %d ms\n",
               midiEventKindNames[midiMsgKind(msg)], now + delayMs, now, delayMs, port,
               midiMsgCommand(midiMsgStatus(msg)), midiMsgChannel(msg), midiMsgData1(msg), midiMsgData2(msg),
               portExtraDelay[port].load());
}

// The second note-off of a pair, and a message refused: the same fields
// with what befell it, due `delayMs` from now.
void trace(const char* format, MidiMsg msg, int delayMs, int port) {
  if (!midiTraceEnabled()) return;
  long due = static_cast<long>(platform::nowMs() + static_cast<platform::TimeMs>(delayMs));
  wxLogVerbose(format, midiEventKindNames[midiMsgKind(msg)], due, port, midiMsgCommand(midiMsgStatus(msg)),
               midiMsgChannel(msg), midiMsgData1(msg), midiMsgData2(msg), port >= 0 ? portExtraDelay[port].load() : 0);
}

void sendNowShown(MidiMsg msg, int port, int a, int b, bool show) {
  if (show) pushGuiMessage(msg, GUI_MIDI_OUT, a, b);
  sendToPort(msg, port);
}

// Nothing that silences may be overtaken by what it silences: the note-ons
// it stops that still wait for the port would sound after it and hang, so
// they are cancelled, and it follows one already on its way out.
void sendAtOnce(MidiMsg msg, int port, int a, int b, bool show) {
  if (isSilencerMsg(msg) && delayedSendTable.stopSilenced(msg, port, a, b)) return;
  sendNowShown(msg, port, a, b, show);
}

// A full table must not lose a release: only a note-on is dropped (its
// held count stays until its own note-off); anything else goes out at once.
void scheduleOrSend(MidiMsg msg, int port, int delayMs, bool show, int a, int b, bool showToWindow) {
  if (delayedSendTable.schedule(msg, port, delayMs, show, true, a, b)) return;
  if (isNoteOnMsg(msg)) {
    droppedNoteOns.dropped();
    return;
  }
  sendAtOnce(msg, port, a, b, showToWindow);
}

void releaseLater(MidiMsg msg, int port, int delayMs, bool show) {
  if (!delayedSendTable.schedule(msg, port, delayMs, show, false, -1, -1)) releaseHeldNoteCount(msg);
}
}  // namespace

bool portAvailable(int port) {
  if (port < 0 || port >= kOutputPorts) return false;
  if (port < kMidiOutDevices) return isMidiOutPortOpen(port);
  auto available = engineSteps().audioPortAvailable;
  return available && available(port);
}

void sendToPort(MidiMsg msg, int port) {
  MidiMsg sent = 0;
  if (port < kMidiOutDevices) {
    sent = sendToMidiOutDevice(msg, port);
  } else if (auto send = engineSteps().sendToAudioPort) {
    sent = send(msg, port);
  }
  if (sent) clearOnceFlagsFor(sent);
}

namespace {
// One less, never below 0; returns the count before.
int decrementToZero(std::atomic<int>& count) {
  int held = count.load(std::memory_order_relaxed);
  while (held > 0 && !count.compare_exchange_weak(held, held - 1, std::memory_order_relaxed)) {
  }
  return held;
}

// The index of a note message's pitch and channel in the counts; -1 for
// anything else.
int noteKey(MidiMsg msg) {
  return isNoteMsg(msg) && midiMsgData1(msg) < 128 ? midiMsgData1(msg) * 16 + midiMsgChannel(msg) : -1;
}
}  // namespace

void releaseHeldNoteCount(MidiMsg msg) {
  if (int key = noteKey(msg); key >= 0) decrementToZero(heldNoteCount[key]);
}

void releaseNoteHolder(MidiMsg msg) {
  if (int key = noteKey(msg); key >= 0) {
    decrementToZero(noteHolders[key]);
    decrementToZero(heldNoteCount[key]);
  }
}

void dropPendingNote(int channel, int pitch) { delayedSendTable.dropPendingNote(channel, pitch); }

bool sendMidiOut(MidiMsg msg, int delayMs, int port, int a, int b) {
  // A release goes out whatever velocity a caller gave it: refused, it
  // would leave its note sounding.
  if (isNoteOffMsg(msg) && midiMsgData2(msg) > 127) msg = (msg & 0xFFFF) | makeMidiMsg(0, 0, 127);
  MidiMsg whole = platform::midi::wholeShortMessage(msg);
  if (!whole) {
    trace("MidiOut %s t=%ld port=%d [%d.%d/%d/%d] REFUSED (latence %d ms)\n", msg, 0, port);
    return true;
  }
  msg = whole;
  const bool noteOff = isNoteOffMsg(msg);
  const bool stops = isSilencerMsg(msg);
  const int channel = midiMsgChannel(msg);
  const int key = noteKey(msg);
  bool suppressed = false;
  if (noteOff && decrementToZero(noteHolders[key]) > 1) {
    // Another holder still sounds this note: show the release, send nothing.
    suppressed = true;
    pushGuiMessage(msg, GUI_MIDI_OUT, a, b);
    a = b = -1;
  } else if (isNoteOnMsg(msg)) {
    heldNoteCount[key].fetch_add(1, std::memory_order_relaxed);
    noteHolders[key].fetch_add(1, std::memory_order_relaxed);
  }

  bool showToWindow = true;
  bool firstPort = true;
  const int legato = legatoDelay;
  const bool show = delayMs >= 1;
  const bool every = port == kAllPorts || port == kAllPortsButSynth;
  for (int p = every ? 0 : port; p < kOutputPorts && (every || p == port); ++p) {
    if (!portAvailable(p) || (port == kAllPortsButSynth && p == kSynthPort)) continue;
    // Mutes and disabled channels keep notes from starting, never from
    // stopping.
    if (!stops && (!portChannelEnabled[p][channel] || portMuted[p])) continue;
    const int extra = portExtraDelay[p];
    traceSend(msg, delayMs, p);
    if (!suppressed) {
      // A score's delay may be as long as an int holds: the latency must
      // not wrap it into the past.
      if (delayMs >= 0 && (extra > 0 || delayMs > 0))
        scheduleOrSend(msg, p, addClamped(delayMs, extra), show, a, b, showToWindow);
      else
        sendAtOnce(msg, p, a, b, showToWindow);
    }
    if (noteOff) {
      if (firstPort) {
        if (legato > 0 || delayMs > 0)
          releaseLater(msg, p, addClamped(delayMs, 2 * legato), show);
        else
          releaseHeldNoteCount(msg);
      }
      if (!suppressed && doubleNoteOff && legato >= 1 && p < kMidiOutDevices) {
        msg &= 0xFFFF;  // the same note-off with velocity 0, also for the ports that follow
        const int doubled = addClamped(delayMs, extra + legato);
        trace("MidiOut double_%s t=%ld port=%d [%d.%d/%d/%d] latence %d ms\n", msg, doubled, p);
        scheduleOrSend(msg, p, doubled, show, -1, -1, false);
      }
    }
    firstPort = false;
    showToWindow = false;
    a = b = -1;
  }
  if (firstPort && noteOff) releaseHeldNoteCount(msg);
  return true;
}

void processTimerTick() {
  platform::TimeMs now = platform::nowMs();
  emitMidiClock(now);
  // Only the clock thread drains, so one buffer serves every cycle.
  static std::array<DelayedSend, DelayedSendTable::kCapacity> due;
  int count = delayedSendTable.takeDue(now, due);
  for (int i = 0; i < count; ++i) {
    if (!due[i].realSend) {
      releaseHeldNoteCount(due[i].msg);
      continue;
    }
    pushGuiMessage(due[i].msg, GUI_MIDI_OUT, due[i].a, due[i].b);
    sendToPort(due[i].msg, due[i].port);
  }
  if (count > 0) delayedSendTable.finishDrain();
  droppedNoteOns.report();
}

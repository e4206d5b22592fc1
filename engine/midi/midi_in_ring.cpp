#include "engine/midi/midi_in_ring.h"

#include <chrono>

MidiInRing midiInRing;

bool MidiInRing::push(MidiMsg msg) {
  {
    std::unique_lock lock(mutex_);
    auto full = [&] { return writeCount_ - readCount_ >= kCapacity; };
    if (full()) {
      // A lost release would leave a note hanging: give the consumer time.
      if (isNoteOffMsg(msg)) {
        ++waitingForRoom_;
        roomFreed_.wait_for(lock, std::chrono::milliseconds(kReleaseWaitMs), [&] { return !full(); });
        --waitingForRoom_;
      }
      if (full()) {
        lock.unlock();
        drops_.dropped();
        return false;
      }
    }
    slots_[writeCount_ % kCapacity] = msg;
    ++writeCount_;
  }
  filled_.release();
  drops_.accepted();
  return true;
}

bool MidiInRing::pop(EngineEvent& event, MidiMsg& msg) {
  filled_.acquire();
  {
    std::lock_guard lock(mutex_);
    msg = slots_[readCount_ % kCapacity];
    ++readCount_;
    if (waitingForRoom_ > 0) roomFreed_.notify_all();
  }
  if (isNullMidiMsg(msg)) return false;
  event.channel = midiMsgChannel(msg);
  if (isNoteOnMsg(msg)) {
    event = {EngineEvent::press, midiMsgData1(msg), midiMsgData2(msg), event.channel};
    countHeldKey(event.pitchCode, event.channel, true);
    return true;
  }
  if (isNoteOffMsg(msg)) {
    event = {EngineEvent::release, midiMsgData1(msg), midiMsgData2(msg), event.channel};
    countHeldKey(event.pitchCode, event.channel, false);
    return true;
  }
  if (isProgramChangeMsg(msg)) {
    event = {EngineEvent::press, kProgramPitchBase + programNumber(msg), 0, event.channel};
    return true;
  }
  if (isPedalMsg(msg)) {
    bool down = isPedalDownMsg(msg);
    event = {down ? EngineEvent::press : EngineEvent::release, kPedalPitchBase + pedalIndex(msg),
             down ? controllerValue(msg) : 0, event.channel};
    return true;
  }
  return false;
}

void MidiInRing::countHeldKey(int pitch, int channel, bool pressed) {
  std::atomic<int>& count = heldInputKeys_[pitch * 16 + channel];
  if (pressed) {
    count.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Never below 0: a release whose press was cleared by all-notes-off must
  // not hide the next press of that key.
  int held = count.load(std::memory_order_relaxed);
  while (held > 0 && !count.compare_exchange_weak(held, held - 1, std::memory_order_relaxed)) {
  }
}

std::uint32_t MidiInRing::pendingEntries() {
  std::lock_guard lock(mutex_);
  return writeCount_ - readCount_;
}

bool MidiInRing::isInputKeyHeld(int pitch, int channel) const {
  if (pitch < 0 || pitch > 127 || channel < 0 || channel > 15) return false;
  return heldInputKeys_[pitch * 16 + channel].load(std::memory_order_relaxed) > 0;
}

void MidiInRing::clearHeldInputKeys() {
  for (auto& count : heldInputKeys_) count.store(0, std::memory_order_relaxed);
}

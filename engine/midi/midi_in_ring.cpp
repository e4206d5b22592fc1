/*
 * Passes MIDI messages from any number of pushing threads to one consumer through a fixed ring.
 * The mutex guards the ring and the releases kept aside, while the semaphore counts the entries
 * stored. Both push and pop move kept releases into the ring when there is room, then post the
 * semaphore for exactly what they stored. Held keys are counted in pop, so a press still queued
 * does not yet show as held.
 */
#include "engine/midi/midi_in_ring.h"

#include "platform/midi/midi_ports.h"

MidiInRing midiInRing;

int MidiInRing::releaseKey(MidiMsg msg) {
  int channel = midiMsgChannel(msg);
  // A note-off for key 60 on channel 2 gives 2 * 136 + 60 = 332.
  if (isNoteOffMsg(msg)) return channel * kKeysPerChannel + midiMsgData1(msg) % 128;
  if (isPedalUpMsg(msg)) return channel * kKeysPerChannel + 128 + pedalIndex(msg);
  return -1;
}

void MidiInRing::store(MidiMsg msg, platform::MicroTime arrivedUs) {
  // The counters run on and wrap; as the capacity divides 2^32, the slot order survives the wrap.
  slots_[writeCount_ % kCapacity] = msg;
  arrivals_[writeCount_ % kCapacity] = arrivedUs;
  ++writeCount_;
}

std::ptrdiff_t MidiInRing::queueKeptReleases() {
  std::ptrdiff_t queued = 0;
  for (int key = 0; keptTotal_ > 0 && key < static_cast<int>(keptCount_.size()) && hasRoom(); ++key) {
    // A key kept three times is queued three times, as its latest release, so each counted press
    // still gets its own.
    for (; keptCount_[key] > 0 && hasRoom(); --keptCount_[key], --keptTotal_, ++queued)
      store(keptRelease_[key], keptArrival_[key]);
  }
  return queued;
}

bool MidiInRing::push(MidiMsg msg, platform::MicroTime arrivedUs) {
  std::ptrdiff_t queued;
  bool accepted = true;
  {
    std::lock_guard lock(mutex_);
    // Releases kept earlier go first; the order of releases of different
    // keys among themselves does not matter.
    queued = queueKeptReleases();
    if (keptTotal_ == 0 && hasRoom()) {
      store(msg, arrivedUs);
      ++queued;
    } else if (int key = releaseKey(msg); key >= 0) {
      keptRelease_[key] = msg;
      keptArrival_[key] = arrivedUs;
      ++keptCount_[key];
      ++keptTotal_;
    } else {
      accepted = false;
    }
  }
  // Posted after unlocking, so the woken consumer does not run straight into the mutex.
  if (queued > 0) filled_.release(queued);
  if (!accepted) drops_.dropped();
  return accepted;
}

bool MidiInRing::pop(EngineEvent& event, MidiMsg& msg) {
  filled_.acquire();
  std::ptrdiff_t queued;
  platform::MicroTime arrivedUs;
  {
    std::lock_guard lock(mutex_);
    // No test for an empty ring: the permit just acquired stands for a stored entry.
    msg = slots_[readCount_ % kCapacity];
    arrivedUs = arrivals_[readCount_ % kCapacity];
    ++readCount_;
    // The slot just freed may take a kept release, which would otherwise wait for the next push.
    queued = queueKeptReleases();
  }
  if (queued > 0) filled_.release(queued);
  reportDrops();
  if (isNullMidiMsg(msg)) return false;
  event.channel = midiMsgChannel(msg);
  if (isNoteOnMsg(msg)) {
    // The braces read event.channel before the assignment replaces the whole event.
    event = {EngineEvent::press, midiMsgData1(msg), midiMsgData2(msg), event.channel, arrivedUs};
    countHeldKey(event.pitchCode, event.channel, true);
    return true;
  }
  if (isNoteOffMsg(msg)) {
    event = {EngineEvent::release, midiMsgData1(msg), midiMsgData2(msg), event.channel, arrivedUs};
    countHeldKey(event.pitchCode, event.channel, false);
    return true;
  }
  if (isProgramChangeMsg(msg)) {
    event = {EngineEvent::press, kProgramPitchBase + programNumber(msg), 0, event.channel, arrivedUs};
    return true;
  }
  if (isPedalMsg(msg)) {
    bool down = isPedalDownMsg(msg);
    event = {down ? EngineEvent::press : EngineEvent::release, kPedalPitchBase + pedalIndex(msg),
             down ? controllerValue(msg) : 0, event.channel, arrivedUs};
    return true;
  }
  return false;
}

void MidiInRing::countHeldKey(int pitch, int channel, bool pressed) {
  if (pitch < 0 || pitch > 127 || channel < 0 || channel > 15) return;
  std::atomic<int>& count = heldInputKeys_[pitch * 16 + channel];
  if (pressed) {
    count.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Never below 0: a release whose press was cleared by all-notes-off must
  // not hide the next press of that key.
  int held = count.load(std::memory_order_relaxed);
  // A failed exchange reloads held, so a clear in between ends the loop at 0.
  while (held > 0 && !count.compare_exchange_weak(held, held - 1, std::memory_order_relaxed)) {
  }
}

std::uint32_t MidiInRing::pendingEntries() {
  std::lock_guard lock(mutex_);
  return writeCount_ - readCount_ + static_cast<std::uint32_t>(keptTotal_);
}

bool MidiInRing::isInputKeyHeld(int pitch, int channel) const {
  if (pitch < 0 || pitch > 127 || channel < 0 || channel > 15) return false;
  return heldInputKeys_[pitch * 16 + channel].load(std::memory_order_relaxed) > 0;
}

void MidiInRing::clearHeldInputKeys() {
  // Counts are cleared one by one; a press counted meanwhile may survive.
  for (auto& count : heldInputKeys_) count.store(0, std::memory_order_relaxed);
}

void MidiInRing::reportDrops() {
  std::uint32_t devices = platform::midi::droppedMessages();
  if (devices != devicesDroppedSeen_) {
    // The device total is cumulative: going from 9 to 12 adds 3.
    deviceDrops_.dropped(devices - devicesDroppedSeen_);
    devicesDroppedSeen_ = devices;
  }
  deviceDrops_.report();
  drops_.report();
}

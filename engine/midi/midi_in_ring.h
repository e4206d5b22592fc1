#pragma once
// The ring that carries MIDI input from the input callbacks to the MIDI
// event processor thread, and the count of input keys held down.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <semaphore>

#include "engine/midi/drop_counter.h"
#include "engine/midi/midi_msg.h"
#include "engine/ordered_mutex.h"
#include "platform/clock/clock.h"

// What the engine thread hands to the interpreter.
struct EngineEvent {
  enum Kind : int { release = 1, press = 2 };
  int kind = 0;
  PitchCode pitchCode = 0;
  int value = 0;  // velocity, or the pedal-down value; 0 for pedal up and programmes
  int channel = 0;
  platform::MicroTime arrivedUs = 0;  // of the input it comes from, on the steady clock; 0: none
};

class MidiInRing {
 public:
  // One second of five saturated MIDI ports: what arrives while a document
  // load holds the engine thread.
  static constexpr std::uint32_t kCapacity = 8192;

  MidiInRing() = default;
  MidiInRing(const MidiInRing&) = delete;
  MidiInRing& operator=(const MidiInRing&) = delete;

  // Any thread; never waits. A full ring drops a press or any other entry
  // (counted), but keeps a release aside and queues it, before anything
  // pushed later, as soon as the consumer makes room: a lost release would
  // leave a note hanging. False when the message was dropped.
  bool push(MidiMsg msg, platform::MicroTime arrivedUs = 0);
  // The consumer thread only; waits for an entry. True when the entry is a
  // note, programme change or pedal, decoded into `event`; `msg` is the raw
  // entry in every case (the null message is a pure wake-up).
  bool pop(EngineEvent& event, MidiMsg& msg);

  // Entries the consumer has still to take, kept releases included.
  std::uint32_t pendingEntries();
  bool isInputKeyHeld(int pitch, int channel) const;
  // Any thread.
  void clearHeldInputKeys();
  std::uint32_t droppedCount() const { return drops_.total(); }

 private:
  // Releases kept aside, by key: per channel the 128 notes, then the pedals.
  static constexpr int kKeysPerChannel = 128 + 8;
  static int releaseKey(MidiMsg msg);

  bool hasRoom() const { return writeCount_ - readCount_ < kCapacity; }
  void store(MidiMsg msg, platform::MicroTime arrivedUs);
  // Queues kept releases while there is room; returns how many.
  std::ptrdiff_t queueKeptReleases();
  void countHeldKey(int pitch, int channel, bool pressed);
  // The consumer's: what this ring and the devices' own queues dropped.
  void reportDrops();

  OrderedMutex mutex_{LockLevel::leaf};
  std::counting_semaphore<> filled_{0};
  std::array<MidiMsg, kCapacity> slots_{};
  std::array<platform::MicroTime, kCapacity> arrivals_{};
  std::uint32_t readCount_ = 0;
  std::uint32_t writeCount_ = 0;
  std::array<MidiMsg, 16 * kKeysPerChannel> keptRelease_{};  // the latest release of the key
  std::array<platform::MicroTime, 16 * kKeysPerChannel> keptArrival_{};
  std::array<int, 16 * kKeysPerChannel> keptCount_{};
  int keptTotal_ = 0;
  DropCounter drops_{"MIDI input ring"};
  DropCounter deviceDrops_{"MIDI device queue"};
  std::uint32_t devicesDroppedSeen_ = 0;  // the consumer's
  // Index pitch * 16 + channel; counted by the engine thread, cleared from any.
  std::array<std::atomic<int>, 128 * 16> heldInputKeys_{};
};

extern MidiInRing midiInRing;

inline bool pushMidiInEvent(MidiMsg msg, platform::MicroTime arrivedUs = 0) { return midiInRing.push(msg, arrivedUs); }
inline bool popMidiInEvent(EngineEvent& event, MidiMsg& msg) { return midiInRing.pop(event, msg); }
inline bool isInputKeyHeld(int pitch, int channel) { return midiInRing.isInputKeyHeld(pitch, channel); }

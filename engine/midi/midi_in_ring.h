#pragma once
// The ring that carries MIDI input from the input callbacks to the MIDI
// event processor thread, and the count of input keys held down.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <semaphore>

#include "engine/midi/drop_counter.h"
#include "engine/midi/midi_msg.h"
#include "engine/ordered_mutex.h"

// What the engine thread hands to the interpreter.
struct EngineEvent {
  enum Kind : int { release = 1, press = 2 };
  int kind = 0;
  PitchCode pitchCode = 0;
  int value = 0;  // velocity, or the pedal-down value; 0 for pedal up and programmes
  int channel = 0;
};

class MidiInRing {
 public:
  static constexpr std::uint32_t kCapacity = 1024;
  // How long a release waits for room in a full ring before it is dropped.
  static constexpr int kReleaseWaitMs = 100;

  MidiInRing() = default;
  MidiInRing(const MidiInRing&) = delete;
  MidiInRing& operator=(const MidiInRing&) = delete;

  // Any thread. In a full ring a note-off waits for room; anything else is
  // dropped and counted. True when the message was queued.
  bool push(MidiMsg msg);
  // The consumer thread only; waits for an entry. True when the entry is a
  // note, programme change or pedal, decoded into `event`; `msg` is the raw
  // entry in every case (the null message is a pure wake-up).
  bool pop(EngineEvent& event, MidiMsg& msg);

  // Entries waiting for the consumer.
  std::uint32_t pendingEntries();
  bool isInputKeyHeld(int pitch, int channel) const;
  // Any thread.
  void clearHeldInputKeys();
  std::uint32_t droppedCount() const { return drops_.total(); }

 private:
  void countHeldKey(int pitch, int channel, bool pressed);

  OrderedMutex mutex_{LockLevel::leaf};
  std::condition_variable_any roomFreed_;
  int waitingForRoom_ = 0;
  std::counting_semaphore<> filled_{0};
  std::array<MidiMsg, kCapacity> slots_{};
  std::uint32_t readCount_ = 0;
  std::uint32_t writeCount_ = 0;
  DropCounter drops_{"MIDI input ring"};
  // Index pitch * 16 + channel; counted by the engine thread, cleared from any.
  std::array<std::atomic<int>, 128 * 16> heldInputKeys_{};
};

extern MidiInRing midiInRing;

inline bool pushMidiInEvent(MidiMsg msg) { return midiInRing.push(msg); }
inline bool popMidiInEvent(EngineEvent& event, MidiMsg& msg) { return midiInRing.pop(event, msg); }
inline bool isInputKeyHeld(int pitch, int channel) { return midiInRing.isInputKeyHeld(pitch, channel); }

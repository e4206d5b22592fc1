#pragma once
// What a MIDI backend offers the port layer: devices by index in each
// direction, opened one port at a time. Backends hand complete messages
// (short or system-exclusive) to the sink; the port layer packs, stamps and
// splits them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock/clock.h"

namespace platform::midi {

enum class Direction { input, output };

// Results of the layer's calls; anything but kMidiOk is a failure.
enum MidiResult : int {
  kMidiOk = 0,
  kMidiError = 1,
  kMidiBadDevice = 2,
  kMidiAllocated = 4,  // the device is in use, by this process or another
  kMidiInvalidHandle = 5,
};

class InputSink {
 public:
  // The backend's delivery thread, an ordinary thread that may wait (never
  // a device's real-time callback); one call per message, with the moment
  // it arrived at the device on the steady clock.
  virtual void receive(const std::uint8_t* bytes, std::size_t length, MicroTime arrived) = 0;

 protected:
  ~InputSink() = default;
};

class MidiInputDevice {
 public:
  virtual ~MidiInputDevice() = default;  // no delivery once destroyed
};

class MidiOutputDevice {
 public:
  virtual ~MidiOutputDevice() = default;
  // The port layer serialises the calls of one device. A backend that times
  // its output times an answer (see AnswerScope) from the input it answers.
  virtual MidiResult send(const std::uint8_t* bytes, std::size_t length) = 0;
};

class MidiBackend {
 public:
  virtual ~MidiBackend() = default;
  virtual int deviceCount(Direction direction) = 0;
  virtual std::string deviceName(Direction direction, int index) = 0;
  // Whether device `index` is on the machine now. A backend that lists a
  // device that left (to keep its number) says so here; the others list
  // only what is there, or a departed device with no name.
  virtual bool devicePresent(Direction direction, int index) { return !deviceName(direction, index).empty(); }
  // Any thread: whether a device has left since the last call, for a
  // backend that hears of it; the others are asked by listing.
  virtual bool takeDeparture() { return false; }
  virtual MidiResult openInput(int index, InputSink& sink, std::unique_ptr<MidiInputDevice>& device) = 0;
  virtual MidiResult openOutput(int index, std::unique_ptr<MidiOutputDevice>& device) = 0;
};

}  // namespace platform::midi

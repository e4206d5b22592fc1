#pragma once
// The operating system's MIDI services as the engine sees them: devices
// listed by index and name, opened on ports, short and system-exclusive
// messages out, input delivered to a callback per port.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/clock/clock.h"
#include "platform/midi/midi_backend.h"

namespace platform::midi {

using MidiInHandle = std::uint32_t;  // 0: none
using MidiOutHandle = std::uint32_t;

// One delivery of an input port: a short message packed with its time
// stamp, or a piece of at most 4 bytes of a system-exclusive message.
struct MidiInput {
  enum class Kind { shortMessage, sysexPiece };
  Kind kind;
  std::uint32_t message;  // status | data1 << 8 | data2 << 16
  TimeMs timeMs;
  MicroTime arrivedUs;  // the same moment on the steady clock
  std::uint8_t bytes[4];
  std::uint8_t length;
};

// Runs on the backend's delivery thread; several ports may deliver at once.
using MidiInCallback = void (*)(void* context, const MidiInput& input);

// Closes every open port, then makes `backend` the source of all devices.
void installBackend(std::unique_ptr<MidiBackend> backend);

// Counts and names of the installed backend's devices; no backend, none.
int deviceCount(Direction direction);
std::string deviceName(Direction direction, int index);
// False for a device that has left the machine, though it may keep its
// number and name.
bool devicePresent(Direction direction, int index);
// Whether the backend has heard of a device leaving since the last call.
bool takeDeviceDeparture();

// A device opens on one port at a time: a second open is kMidiAllocated.
// Input reaches the callback only between startInput and stopInput.
MidiResult openInput(int device, MidiInCallback callback, void* context, MidiInHandle& handle);
MidiResult startInput(MidiInHandle handle);
MidiResult stopInput(MidiInHandle handle);
// Once it returns, the port's callback no longer runs.
MidiResult closeInput(MidiInHandle handle);

MidiResult openOutput(int device, MidiOutHandle& handle);
// Any thread; sends to one device are serialised. A closed, stale or
// unknown handle gives kMidiInvalidHandle and sends nothing; so does a
// message that is no whole short message (kMidiError).
MidiResult sendShort(MidiOutHandle handle, std::uint32_t message);
// Returns once the whole buffer is sent.
MidiResult sendLong(MidiOutHandle handle, const std::uint8_t* bytes, std::size_t length);
// Sends `messages` as the last the handle ever sends: later sends give
// kMidiInvalidHandle, so that nothing another thread sends follows them.
// The handle still needs its close. A second call sends nothing.
MidiResult sendLastShorts(MidiOutHandle handle, std::span<const std::uint32_t> messages);
MidiResult closeOutput(MidiOutHandle handle);

void closeAllPorts();

// Marks what this thread sends, while the scope lasts, as the answer to an
// input that arrived at `arrivedUs` (steady clock): a backend that times
// its output sends it as long after that input as it sends anything after
// it was sent. Input callbacks run inside such a scope.
class AnswerScope {
 public:
  explicit AnswerScope(MicroTime arrivedUs);
  ~AnswerScope();
  AnswerScope(const AnswerScope&) = delete;
  AnswerScope& operator=(const AnswerScope&) = delete;

 private:
  MicroTime outer_;
};
// The arrival this thread's sends answer; 0 outside any scope.
MicroTime answeredArrival();

// Any thread; never blocks. Messages a backend's queue had to drop, all
// backends together since the start.
void countDroppedMessages(std::uint32_t count = 1);
std::uint32_t droppedMessages();

}  // namespace platform::midi

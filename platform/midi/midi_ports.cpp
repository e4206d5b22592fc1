/*
 * Keeps the process's open MIDI ports in two fixed tables of slots and hands out integer handles
 * to them. An open takes a free slot, has the installed backend supply the device and returns a
 * handle, which later calls check against the slot. Input runs on the backend's thread through the
 * slot's sink and parser to the port's callback, once the port is started. Sends go to the device
 * under the slot's own lock, without the table mutex. Where both locks are needed, the table mutex
 * comes first.
 */
#include "platform/midi/midi_ports.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/midi/midi_bytes.h"
#include "platform/midi/midi_input_parser.h"

namespace platform::midi {

namespace {

constexpr int kSlots = 32;

// A handle names a slot and the generation of the open that filled it, so a
// handle kept past its close never reaches the device opened after it.
std::uint32_t makeHandle(int slot, std::uint32_t generation) {
  // Slot + 1 keeps the low byte from being 0, so no handle equals the value for none. Slot 2 in
  // generation 5 gives 0x503, which handleSlot turns back into 2.
  return (generation << 8) | static_cast<std::uint32_t>(slot + 1);
}
int handleSlot(std::uint32_t handle) {
  int slot = static_cast<int>(handle & 0xFF) - 1;
  return slot >= 0 && slot < kSlots ? slot : -1;
}

struct InputSlot final : InputSink {
  int device = -1;
  std::uint32_t generation = 0;
  std::unique_ptr<MidiInputDevice> port;
  MidiInCallback callback = nullptr;
  void* context = nullptr;
  // Atomic because the delivery thread reads it without the table mutex, under which start and
  // stop write it.
  std::atomic<bool> started{false};

  MidiInputParser parser;  // touched only by the delivery thread and, closed, by open

  void receive(const std::uint8_t* bytes, std::size_t length, MicroTime arrived) override {
    // Input that arrives while the port is stopped is discarded here, before the parser, and is
    // not kept for a later start.
    if (!started.load(std::memory_order_acquire)) return;
    AnswerScope answering(arrived);
    // Carries the arrival over from the steady clock by subtracting its age from nowMs. An arrival
    // 2500 microseconds ago with nowMs at 1000 gives 998; one that seems to lie ahead counts as
    // age 0.
    TimeMs time = nowMs() - static_cast<TimeMs>(std::max<MicroTime>(steadyMicros() - arrived, 0) / 1000);
    parser.parse(bytes, length, time, arrived, callback, context);
  }
};

struct OutputSlot {
  std::mutex sendMutex;  // serialises sends; held while the device changes
  int device = -1;
  std::uint32_t generation = 0;
  std::unique_ptr<MidiOutputDevice> port;
  bool sentLast = false;  // under sendMutex

  // Under sendMutex.
  bool takes(std::uint32_t handle, int slot) const {
    // After the last send the port is still open but takes nothing more, until closeOutput frees
    // the slot and a new open clears sentLast.
    return port && !sentLast && makeHandle(slot, generation) == handle;
  }
};

struct PortTable {
  std::mutex mutex;  // backend, slot allocation, opens and closes
  std::unique_ptr<MidiBackend> backend;
  std::array<InputSlot, kSlots> inputs;
  std::array<OutputSlot, kSlots> outputs;

  InputSlot* openInput(std::uint32_t handle) {
    int slot = handleSlot(handle);
    if (slot < 0) return nullptr;
    InputSlot& in = inputs[slot];
    // A closed slot keeps its generation until the next open, so the port test rejects a handle
    // just closed and the generation test rejects older ones.
    return in.port && makeHandle(slot, in.generation) == handle ? &in : nullptr;
  }

  void closeInputSlot(InputSlot& in) {
    in.started = false;
    in.port.reset();
    in.device = -1;
  }

  void closeOutputSlot(OutputSlot& out) {
    // Waits for a send in progress, so the device is not destroyed while in use.
    std::lock_guard sending(out.sendMutex);
    out.port.reset();
    out.device = -1;
  }

  template <typename Slots>
  static bool deviceInUse(const Slots& slots, int device) {
    // Call under the table mutex. An output's port changes only with both locks held, so the table
    // mutex alone is enough to read it here.
    for (const auto& slot : slots)
      if (slot.port && slot.device == device) return true;
    return false;
  }

  template <typename Slots>
  static int freeSlot(const Slots& slots) {
    for (int i = 0; i < kSlots; ++i)
      if (!slots[i].port) return i;
    return -1;
  }
};

PortTable& table() {
  static PortTable ports;
  return ports;
}

std::atomic<std::uint32_t> messagesDropped{0};
thread_local MicroTime answering = 0;

}  // namespace

void installBackend(std::unique_ptr<MidiBackend> backend) {
  // Open devices came from the old backend, so they go before it does. The call takes the table
  // mutex itself, which is not recursive, and so must precede the lock below.
  closeAllPorts();
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  ports.backend = std::move(backend);
}

int deviceCount(Direction direction) {
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  return ports.backend ? ports.backend->deviceCount(direction) : 0;
}

std::string deviceName(Direction direction, int index) {
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  return ports.backend ? ports.backend->deviceName(direction, index) : std::string();
}

bool devicePresent(Direction direction, int index) {
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  return ports.backend && ports.backend->devicePresent(direction, index);
}

bool takeDeviceDeparture() {
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  return ports.backend && ports.backend->takeDeparture();
}

MidiResult openInput(int device, MidiInCallback callback, void* context, MidiInHandle& handle) {
  handle = 0;
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  if (!ports.backend || !callback || device < 0 || device >= ports.backend->deviceCount(Direction::input))
    return kMidiBadDevice;
  if (PortTable::deviceInUse(ports.inputs, device)) return kMidiAllocated;
  int slot = PortTable::freeSlot(ports.inputs);
  if (slot < 0) return kMidiError;
  InputSlot& in = ports.inputs[slot];
  // Everything receive() uses is in place before the backend gets the sink, since a delivery may
  // come as soon as the device is open. With started false, such a delivery is discarded.
  in.callback = callback;
  in.context = context;
  in.started = false;
  in.parser.reset();
  MidiResult result = ports.backend->openInput(device, in, in.port);
  if (result != kMidiOk) {
    // A non-null port marks the slot as taken, so whatever a failed open left there must go.
    in.port.reset();
    return result;
  }
  in.device = device;
  // The generation advances only on success, so the first handle of a slot carries generation 1.
  handle = makeHandle(slot, ++in.generation);
  return kMidiOk;
}

static MidiResult setStarted(MidiInHandle handle, bool started) {
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  InputSlot* in = ports.openInput(handle);
  if (!in) return kMidiInvalidHandle;
  in->started = started;
  return kMidiOk;
}

MidiResult startInput(MidiInHandle handle) { return setStarted(handle, true); }
MidiResult stopInput(MidiInHandle handle) { return setStarted(handle, false); }

MidiResult closeInput(MidiInHandle handle) {
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  InputSlot* in = ports.openInput(handle);
  if (!in) return kMidiInvalidHandle;
  ports.closeInputSlot(*in);
  return kMidiOk;
}

MidiResult openOutput(int device, MidiOutHandle& handle) {
  handle = 0;
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  if (!ports.backend || device < 0 || device >= ports.backend->deviceCount(Direction::output)) return kMidiBadDevice;
  if (PortTable::deviceInUse(ports.outputs, device)) return kMidiAllocated;
  int slot = PortTable::freeSlot(ports.outputs);
  if (slot < 0) return kMidiError;
  OutputSlot& out = ports.outputs[slot];
  // Opened into a local, so a failed open leaves the slot untouched and the send lock is held only
  // for the handover.
  std::unique_ptr<MidiOutputDevice> port;
  MidiResult result = ports.backend->openOutput(device, port);
  if (result != kMidiOk) return result;
  std::lock_guard sending(out.sendMutex);
  out.port = std::move(port);
  out.device = device;
  out.sentLast = false;
  handle = makeHandle(slot, ++out.generation);
  return kMidiOk;
}

MidiResult sendLong(MidiOutHandle handle, const std::uint8_t* bytes, std::size_t length) {
  int slot = handleSlot(handle);
  if (slot < 0) return kMidiInvalidHandle;
  OutputSlot& out = table().outputs[slot];
  std::lock_guard sending(out.sendMutex);
  if (!out.takes(handle, slot)) return kMidiInvalidHandle;
  return out.port->send(bytes, length);
}

MidiResult sendShort(MidiOutHandle handle, std::uint32_t message) {
  std::uint8_t bytes[3];
  // A malformed message becomes 0, whose status byte has length 0. So 0x00803C90, with data 2
  // above 127, ends as kMidiError.
  std::size_t length = unpackShortMessage(wholeShortMessage(message), bytes);
  if (length == 0) return kMidiError;
  return sendLong(handle, bytes, length);
}

MidiResult sendLastShorts(MidiOutHandle handle, std::span<const std::uint32_t> messages) {
  int slot = handleSlot(handle);
  if (slot < 0) return kMidiInvalidHandle;
  OutputSlot& out = table().outputs[slot];
  std::lock_guard sending(out.sendMutex);
  if (!out.takes(handle, slot)) return kMidiInvalidHandle;
  // Set before the first send, with the lock held to the end: a send waiting on another thread
  // finds the handle refused when it gets the lock.
  out.sentLast = true;
  MidiResult result = kMidiOk;
  for (std::uint32_t message : messages) {
    std::uint8_t bytes[3];
    std::size_t length = unpackShortMessage(wholeShortMessage(message), bytes);
    MidiResult sent = length == 0 ? kMidiError : out.port->send(bytes, length);
    // One failure does not stop the rest; the result is the last failure, or kMidiOk if there was
    // none.
    if (sent != kMidiOk) result = sent;
  }
  return result;
}

MidiResult closeOutput(MidiOutHandle handle) {
  int slot = handleSlot(handle);
  if (slot < 0) return kMidiInvalidHandle;
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  OutputSlot& out = ports.outputs[slot];
  {
    std::lock_guard sending(out.sendMutex);
    // Does not use takes(), which would refuse a handle after its last send although it still has
    // to be closed.
    if (!out.port || makeHandle(slot, out.generation) != handle) return kMidiInvalidHandle;
  }
  // The send lock is released first because closeOutputSlot takes it again. The table mutex, still
  // held, keeps other opens and closes off the slot in between.
  ports.closeOutputSlot(out);
  return kMidiOk;
}

void closeAllPorts() {
  PortTable& ports = table();
  std::lock_guard lock(ports.mutex);
  for (InputSlot& in : ports.inputs)
    if (in.port) ports.closeInputSlot(in);
  for (OutputSlot& out : ports.outputs) ports.closeOutputSlot(out);
}

// The previous value is kept and restored by the destructor, so scopes nest on one thread.
AnswerScope::AnswerScope(MicroTime arrivedUs) : outer_(std::exchange(answering, arrivedUs)) {}

AnswerScope::~AnswerScope() { answering = outer_; }

MicroTime answeredArrival() { return answering; }

// Relaxed order is enough: the count stands alone and publishes no other data.
void countDroppedMessages(std::uint32_t count) { messagesDropped.fetch_add(count, std::memory_order_relaxed); }

std::uint32_t droppedMessages() { return messagesDropped.load(std::memory_order_relaxed); }

}  // namespace platform::midi

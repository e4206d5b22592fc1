#include "platform/midi/jack_midi_backend.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/jack/jack_client.h"
#include "platform/jack/kept_connections.h"
#include "platform/jack/ring_record.h"
#include "platform/midi/device_registry.h"
#include "platform/midi/jack_output_queue.h"
#include "platform/midi/midi_ports.h"
#include "platform/thread/call_within.h"
#include "platform/thread/realtime_priority.h"

namespace platform::midi {

namespace {

constexpr int kPorts = 32;
// About twenty thousand short messages: what arrives while a document load
// holds the engine, or what a stalled server leaves waiting.
constexpr std::size_t kInputRingBytes = 256 * 1024;
// Longest wait of a closing output for what was sent last to go out.
constexpr auto kClosePatience = std::chrono::milliseconds(200);

struct InputHeader {
  jack_nframes_t frame;
  std::uint16_t length;
  std::uint8_t slot;
  std::uint8_t generation;
};

// A release (a note-off, or a pedal lifted) by its key: per channel the 128
// notes, then the six pedal controllers; -1 for anything else.
constexpr int kReleaseKeysPerChannel = 128 + 6;
int releaseKey(const jack_midi_data_t* bytes, std::size_t size) {
  if (size != 3) return -1;
  const int kind = bytes[0] & 0xF0, channel = bytes[0] & 0x0F;
  if (kind == 0x80 || (kind == 0x90 && bytes[2] == 0)) return channel * kReleaseKeysPerChannel + (bytes[1] & 0x7F);
  if (kind == 0xB0 && bytes[1] >= 64 && bytes[1] <= 69 && bytes[2] < 64)
    return channel * kReleaseKeysPerChannel + 128 + bytes[1] - 64;
  return -1;
}

}  // namespace

// The MIDI stages of the process's client on one server, kept by the
// backend while its server runs and by each device opened on it until the
// device closes.
struct JackMidiBackend::Connection {
  // A port is closed without the backend's mutex, which an open may hold
  // while it waits for the delivery thread: `taken` frees its slot last.
  struct InputPort {
    std::atomic<bool> taken{false};
    std::atomic<jack_port_t*> port{nullptr};  // published to the process callback
    InputSink* sink = nullptr;                // under deliveryMutex
    std::uint8_t generation = 0;
    std::string device;  // the other client's port it was opened for
  };
  struct OutputPort {
    std::atomic<bool> taken{false};
    std::atomic<jack_port_t*> port{nullptr};
    std::unique_ptr<JackOutputQueue> queue;  // made before the port is published
    std::string device;
  };

  std::shared_ptr<jack::JackClient> jack;
  // What each cycle does for MIDI: the inputs first, the outputs after the
  // audio.
  struct InputStage final : jack::CycleStage {
    Connection* connection;
    explicit InputStage(Connection* owner) : connection(owner) {}
    void runCycle(const jack::Cycle& cycle) override { connection->readInputs(cycle.frames, cycle.firstFrame); }
  } inputStage{this};
  struct OutputStage final : jack::CycleStage {
    Connection* connection;
    explicit OutputStage(Connection* owner) : connection(owner) {}
    void runCycle(const jack::Cycle& cycle) override { connection->writeOutputs(cycle.frames, cycle.firstFrame); }
  } outputStage{this};

  std::array<InputPort, kPorts> inputs;
  std::array<OutputPort, kPorts> outputs;

  // Input from the process callback to the delivery thread, every port in
  // time order.
  jack_ringbuffer_t* inputRing = nullptr;
  sem_t inputArrived;
  // Releases that found the input ring full, the latest of each key of each
  // port with how many came: written before anything newer as soon as there
  // is room, since a lost release would leave a note hanging. The process
  // callback's alone.
  struct KeptRelease {
    InputHeader header;
    jack_midi_data_t bytes[3];
    std::uint16_t count;
  };
  std::array<std::array<KeptRelease, 16 * kReleaseKeysPerChannel>, kPorts> keptReleases{};
  int keptTotal = 0;
  std::recursive_mutex deliveryMutex;  // held while a sink runs: a close waits for it
  std::atomic<bool> stopping{false};
  std::thread delivery;

  // An answer leaves on the input's own frame plus a period.
  jack_nframes_t answerFrame(MicroTime arrived) const {
    jack_nframes_t frame;
    return jack->arrivals().frameOf(arrived, frame) ? frame : jack->microsFrame(arrived);
  }
  jack_nframes_t nowFrame() const { return jack->microsFrame(steadyMicros()); }
  bool serverStopped() const { return jack->stopped(); }

  // Null when no server answers.
  static std::shared_ptr<Connection> open() {
    auto connection = std::make_shared<Connection>();
    if (!connection->start()) return nullptr;
    return connection;
  }

  ~Connection() {
    if (jack) {
      jack->removeStage(jack::StageSlot::midiInput, &inputStage);
      jack->removeStage(jack::StageSlot::midiOutput, &outputStage);
    }
    if (delivery.joinable()) {
      stopping = true;
      sem_post(&inputArrived);
      delivery.join();
    }
    if (inputRing) {
      jack_ringbuffer_free(inputRing);
      sem_destroy(&inputArrived);
    }
  }

  bool start() {
    jack = jack::JackClient::join();
    if (!jack) return false;
    inputRing = jack_ringbuffer_create(kInputRingBytes);
    jack_ringbuffer_mlock(inputRing);
    sem_init(&inputArrived, 0, 0);
    delivery = std::thread([this] { deliveryLoop(); });
    requestRealtimePriority(delivery);
    jack->setStage(jack::StageSlot::midiInput, &inputStage);
    jack->setStage(jack::StageSlot::midiOutput, &outputStage);
    return true;
  }

  // JACK's process thread: writes what is due this cycle, never waits,
  // allocates nothing.
  void writeOutputs(jack_nframes_t frames, jack_nframes_t cycleStart) {
    for (OutputPort& out : outputs) {
      if (jack_port_t* port = out.port.load()) {
        void* buffer = jack_port_get_buffer(port, frames);
        jack_midi_clear_buffer(buffer);
        out.queue->writeCycle(buffer, cycleStart, frames);
      }
    }
  }

  // Merges the ports' events by frame into the input ring.
  void readInputs(jack_nframes_t frames, jack_nframes_t cycleStart) {
    std::array<void*, kPorts> buffers{};
    std::array<std::uint32_t, kPorts> next{}, count{};
    for (int slot = 0; slot < kPorts; ++slot) {
      if (jack_port_t* port = inputs[slot].port.load()) {
        buffers[slot] = jack_port_get_buffer(port, frames);
        count[slot] = jack_midi_get_event_count(buffers[slot]);
      }
    }
    bool any = writeKeptReleases();
    for (;;) {
      int earliest = -1;
      jack_midi_event_t event{}, candidate{};
      for (int slot = 0; slot < kPorts; ++slot) {
        if (next[slot] >= count[slot] || jack_midi_event_get(&candidate, buffers[slot], next[slot]) != 0) continue;
        if (earliest < 0 || candidate.time < event.time) {
          earliest = slot;
          event = candidate;
        }
      }
      if (earliest < 0) break;
      ++next[earliest];
      InputHeader header{cycleStart + event.time, static_cast<std::uint16_t>(event.size),
                         static_cast<std::uint8_t>(earliest), inputs[earliest].generation};
      if (event.size == 0 || event.size > 0xFFFF) {
        countDroppedMessages();
      } else if (keptTotal == 0 && hasRoom(event.size)) {
        writeInput(header, event.buffer);
        any = true;
      } else if (int key = releaseKey(event.buffer, event.size); key >= 0) {
        KeptRelease& kept = keptReleases[earliest][key];
        kept.header = header;
        std::copy(event.buffer, event.buffer + 3, kept.bytes);
        if (kept.count < UINT16_MAX) {
          ++kept.count;
          ++keptTotal;
        }
      } else {
        countDroppedMessages();
      }
    }
    if (any) sem_post(&inputArrived);
  }

  bool hasRoom(std::size_t size) const { return jack_ringbuffer_write_space(inputRing) >= sizeof(InputHeader) + size; }
  void writeInput(const InputHeader& header, const jack_midi_data_t* bytes) {
    jack_ringbuffer_write(inputRing, reinterpret_cast<const char*>(&header), sizeof header);
    jack_ringbuffer_write(inputRing, reinterpret_cast<const char*>(bytes), header.length);
  }
  // The order of releases of different keys among themselves does not
  // matter. True when any was written.
  bool writeKeptReleases() {
    bool any = false;
    for (auto& port : keptReleases) {
      for (KeptRelease& kept : port) {
        if (keptTotal == 0) return any;
        for (; kept.count > 0 && hasRoom(3); --kept.count, --keptTotal, any = true) writeInput(kept.header, kept.bytes);
        if (kept.count > 0) return any;
      }
    }
    return any;
  }

  // Hands each input message over as soon as its cycle has read it, with
  // the moment of its frame, which its answers are timed from.
  void deliveryLoop() {
    std::vector<std::uint8_t> bytes(kInputRingBytes);
    while (!stopping.load()) {
      InputHeader header;
      if (!jack::peekRecord(inputRing, header)) {
        sem_wait(&inputArrived);
        continue;
      }
      // What came before a stop still goes (a release above all), timed by
      // its delivery.
      MicroTime due = serverStopped() ? steadyMicros() : jack->frameMicros(header.frame);
      jack_ringbuffer_read_advance(inputRing, sizeof header);
      jack_ringbuffer_read(inputRing, reinterpret_cast<char*>(bytes.data()), header.length);
      std::lock_guard delivering(deliveryMutex);
      InputPort& in = inputs[header.slot];
      if (in.sink && in.generation == header.generation) {
        jack->arrivals().remember(due, header.frame);
        in.sink->receive(bytes.data(), header.length, due);
      }
    }
  }

  // Returns once the process callback no longer sees what was unpublished
  // (or has hung in another stage: then the client is stopped).
  void waitForCycleEnd() { jack->waitForCycleEnd(); }

  // A closing port's, once the process callback has let go of it. A server
  // that does not answer holds the unregister: the client is left to it, as
  // to a server that stopped.
  void unregister(jack_port_t* port, const std::string& device) {
    if (serverStopped()) return;
    if (!callWithin(jack::JackClient::kCallPatience, [joined = jack, port, device] {
          jack::keepConnections(*joined, port, device);
          jack_port_unregister(joined->handle(), port);
        }))
      jack->letGo();
  }

  // The other clients' ports our ports of `direction` can connect to: our
  // inputs read their outputs, and the other way round.
  std::vector<std::string> otherPorts(Direction direction) const {
    unsigned long flags = direction == Direction::input ? JackPortIsOutput : JackPortIsInput;
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(jack->handle(), nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
      for (const char** name = ports; *name; ++name)
        if (std::string(*name).rfind(jack->portPrefix(), 0) != 0) names.emplace_back(*name);
      jack_free(ports);
    }
    return names;
  }

  // A port of ours in `slot` connected to the port named `device`; null
  // when it cannot be.
  jack_port_t* connect(Direction direction, const std::string& device, int slot) {
    bool input = direction == Direction::input;
    std::string own = (input ? "in-" : "out-") + std::to_string(slot + 1);
    jack_port_t* port = jack_port_register(jack->handle(), own.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           input ? JackPortIsInput : JackPortIsOutput, 0);
    if (!port) return nullptr;
    std::string ownName = jack_port_name(port);
    int connected = input ? jack_connect(jack->handle(), device.c_str(), ownName.c_str())
                          : jack_connect(jack->handle(), ownName.c_str(), device.c_str());
    if (connected != 0 && connected != EEXIST) {
      jack_port_unregister(jack->handle(), port);
      return nullptr;
    }
    jack::restoreConnections(*jack, port, device);
    return port;
  }

  template <typename Ports>
  static int freeSlot(const Ports& ports) {
    for (int slot = 0; slot < kPorts; ++slot)
      if (!ports[slot].taken.load()) return slot;
    return -1;
  }
};

struct JackMidiBackend::Impl {
  std::mutex mutex;  // the registries, the connection and the opens
  DeviceRegistry registries[2];
  std::shared_ptr<Connection> connection;  // null while no server answers

  // The connection to the server, made again once its server has stopped
  // (the devices opened on the old one keep it until they close); null
  // while no server answers.
  Connection* live() {
    if (connection && connection->serverStopped()) connection.reset();
    if (!connection) connection = Connection::open();
    return connection.get();
  }
  // A connection whose server still runs, without trying for a new one.
  Connection* running() const { return connection && !connection->serverStopped() ? connection.get() : nullptr; }

  DeviceRegistry& registry(Direction direction) { return registries[direction == Direction::input ? 0 : 1]; }
  // Without a server no device is present; each keeps its number.
  void refresh(Direction direction) {
    Connection* server = live();
    registry(direction).update(server ? server->otherPorts(direction) : std::vector<std::string>{});
  }
  // The name of device `index` when it is present: the live connection
  // reaches it. Empty otherwise.
  std::string presentDevice(Direction direction, int index) {
    refresh(direction);
    return registry(direction).present(index) ? registry(direction).name(index) : std::string();
  }
};

namespace {

class JackInput final : public MidiInputDevice {
 public:
  JackInput(std::shared_ptr<JackMidiBackend::Connection> connection, int slot)
      : connection_(std::move(connection)), slot_(slot) {}
  ~JackInput() override {
    auto& in = connection_->inputs[slot_];
    jack_port_t* port = in.port.exchange(nullptr);
    connection_->waitForCycleEnd();
    {
      std::lock_guard delivering(connection_->deliveryMutex);
      in.sink = nullptr;
    }
    connection_->unregister(port, in.device);
    in.taken.store(false);
  }

 private:
  std::shared_ptr<JackMidiBackend::Connection> connection_;
  int slot_;
};

class JackOutput final : public MidiOutputDevice {
 public:
  JackOutput(std::shared_ptr<JackMidiBackend::Connection> connection, int slot)
      : connection_(std::move(connection)), slot_(slot) {}
  ~JackOutput() override {
    auto& out = connection_->outputs[slot_];
    // What was sent last (the silence of a close) still goes out at the next
    // cycle, unless the server has stopped taking it. Then one cycle more
    // leaves the port's buffer empty: the cycles between the port's leaving
    // the callback and its unregistering pass on the buffer written last.
    if (!connection_->serverStopped()) {
      out.queue->hurry();
      const auto giveUp = std::chrono::steady_clock::now() + kClosePatience;
      const auto waitFor = [&](auto done) {
        while (!done() && std::chrono::steady_clock::now() < giveUp)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      };
      waitFor([&] { return out.queue->empty(); });
      const std::uint64_t lastWritten = out.queue->cycles();
      waitFor([&] { return out.queue->cycles() > lastWritten; });
    }
    jack_port_t* port = out.port.exchange(nullptr);
    connection_->waitForCycleEnd();
    connection_->unregister(port, out.device);
    out.queue.reset();
    out.taken.store(false);
  }

  // The port layer's sending thread; waits only for room for a long message.
  MidiResult send(const std::uint8_t* bytes, std::size_t length) override {
    // Once the server has stopped, what is sent goes nowhere, as down an
    // unplugged cable: the user has been told once, not at every note.
    if (connection_->serverStopped()) return kMidiOk;
    // An answer leaves a period after the frame of what it answers, however
    // long the engine took to hand it over (or its cycle to run); anything
    // else a period after it was sent.
    MicroTime answered = answeredArrival();
    jack_nframes_t frame = answered ? connection_->answerFrame(answered) : connection_->nowFrame();
    // A real-time message (a clock tick) may go between any two others and
    // keeps its own frame. The others keep the order they were sent in: a
    // note-off sent after its note-on never leaves before it, even when the
    // note-on answers an input stamped later than the moment of the send.
    if (length != 1 || bytes[0] < 0xF8) {
      if (sentBefore_ && static_cast<std::int32_t>(frame - lastFrame_) < 0) frame = lastFrame_;
      lastFrame_ = frame;
      sentBefore_ = true;
    }
    return connection_->outputs[slot_].queue->push(frame, bytes, length);
  }

 private:
  std::shared_ptr<JackMidiBackend::Connection> connection_;
  int slot_;
  // The frame of the latest message that was not a real-time one.
  jack_nframes_t lastFrame_ = 0;
  bool sentBefore_ = false;
};

}  // namespace

JackMidiBackend::JackMidiBackend() : impl_(std::make_unique<Impl>()) {
  impl_->connection = Connection::open();
  if (!impl_->connection) impl_.reset();
}

JackMidiBackend::~JackMidiBackend() = default;

bool JackMidiBackend::ok() const { return impl_ != nullptr; }

std::uint32_t JackMidiBackend::periodFrames() const {
  if (!impl_) return 0;
  std::lock_guard lock(impl_->mutex);
  const Connection* server = impl_->running();
  return server ? server->jack->periodFrames() : 0;
}

std::uint32_t JackMidiBackend::sampleRate() const {
  if (!impl_) return 0;
  std::lock_guard lock(impl_->mutex);
  const Connection* server = impl_->running();
  return server ? static_cast<std::uint32_t>(server->jack->sampleRate()) : 0;
}

std::uint32_t JackMidiBackend::takeLongestCycleMicros() {
  if (!impl_) return 0;
  std::lock_guard lock(impl_->mutex);
  Connection* server = impl_->running();
  return server ? server->jack->takeLongestCycleMicros() : 0;
}

int JackMidiBackend::deviceCount(Direction direction) {
  if (!impl_) return 0;
  std::lock_guard lock(impl_->mutex);
  impl_->refresh(direction);
  return impl_->registry(direction).count();
}

std::string JackMidiBackend::deviceName(Direction direction, int index) {
  if (!impl_) return {};
  std::lock_guard lock(impl_->mutex);
  impl_->refresh(direction);
  return impl_->registry(direction).name(index);
}

bool JackMidiBackend::devicePresent(Direction direction, int index) {
  if (!impl_) return false;
  std::lock_guard lock(impl_->mutex);
  impl_->refresh(direction);
  return impl_->registry(direction).present(index);
}

bool JackMidiBackend::takeDeparture() {
  if (!impl_) return false;
  std::lock_guard lock(impl_->mutex);
  const std::shared_ptr<Connection>& server = impl_->connection;
  return server && server->jack->takePortLeft();
}

MidiResult JackMidiBackend::openInput(int index, InputSink& sink, std::unique_ptr<MidiInputDevice>& device) {
  if (!impl_) return kMidiBadDevice;
  std::lock_guard lock(impl_->mutex);
  std::string name = impl_->presentDevice(Direction::input, index);
  if (name.empty()) return kMidiBadDevice;
  Connection& server = *impl_->connection;
  int slot = Connection::freeSlot(server.inputs);
  if (slot < 0) return kMidiError;
  jack_port_t* port = server.connect(Direction::input, name, slot);
  if (!port) return kMidiError;
  auto& in = server.inputs[slot];
  in.taken.store(true);
  in.device = name;
  {
    std::lock_guard delivering(server.deliveryMutex);
    in.sink = &sink;
    ++in.generation;  // what the port's previous open left queued is not ours
  }
  in.port.store(port);
  device = std::make_unique<JackInput>(impl_->connection, slot);
  return kMidiOk;
}

MidiResult JackMidiBackend::openOutput(int index, std::unique_ptr<MidiOutputDevice>& device) {
  if (!impl_) return kMidiBadDevice;
  std::lock_guard lock(impl_->mutex);
  std::string name = impl_->presentDevice(Direction::output, index);
  if (name.empty()) return kMidiBadDevice;
  Connection& server = *impl_->connection;
  int slot = Connection::freeSlot(server.outputs);
  if (slot < 0) return kMidiError;
  jack_port_t* port = server.connect(Direction::output, name, slot);
  if (!port) return kMidiError;
  auto& out = server.outputs[slot];
  out.taken.store(true);
  out.device = name;
  out.queue = std::make_unique<JackOutputQueue>();
  out.port.store(port);
  device = std::make_unique<JackOutput>(impl_->connection, slot);
  return kMidiOk;
}

}  // namespace platform::midi

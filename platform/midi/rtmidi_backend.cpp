/*
 * Offers the ALSA sequencer's ports as MIDI devices through RtMidi. One lasting pair of RtMidi
 * objects serves only to count and name the ports, while each open creates an object of its own,
 * owned by the device it returns. Failures come as exceptions from the constructors and later
 * through a recorder's flag, which opening and sending read. Without a sequencer the backend lists
 * nothing and answers opens with kMidiBadDevice.
 */
#include "platform/midi/rtmidi_backend.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <cctype>

namespace platform::midi {

namespace {

constexpr const char* kClientName = "Sorvalinte";

// Once constructed, RtMidi reports through this instead of throwing; a
// failure is whatever is worse than a warning.
struct ErrorRecorder {
  // Stays set until someone clears it; Output::send does so before each message.
  bool failed = false;
  static void report(RtMidiError::Type type, const std::string&, void* self) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
      static_cast<ErrorRecorder*>(self)->failed = true;
  }
  template <typename Port>
  void watch(Port& port) {
    // The port keeps this object's address, so a recorder must stay in place while its port is in
    // use.
    port.setErrorCallback(&ErrorRecorder::report, this);
  }
};

class Input final : public MidiInputDevice {
 public:
  explicit Input(InputSink& sink) : port_(RtMidi::LINUX_ALSA, kClientName), sink_(sink) {
    errors_.watch(port_);
    // Clock and system-exclusive messages are the engine's to judge; active
    // sensing is dropped there anyway.
    port_.ignoreTypes(false, false, true);
    // Set before open() connects the port, so messages come here and not into RtMidi's own queue.
    port_.setCallback(&Input::receive, this);
  }
  ~Input() override { port_.closePort(); }
  MidiResult open(int index) {
    port_.openPort(static_cast<unsigned>(index), std::string(kClientName) + " in");
    // With an error callback set, a failed openPort need not throw, so both the flag and the
    // port's state are checked.
    return errors_.failed || !port_.isPortOpen() ? kMidiError : kMidiOk;
  }

 private:
  static void receive(double, std::vector<unsigned char>* message, void* self) {
    auto* input = static_cast<Input*>(self);
    // RtMidi's first argument, the seconds since the previous message, is ignored; the arrival is
    // read from the steady clock here.
    if (!message->empty()) input->sink_.receive(message->data(), message->size(), steadyMicros());
  }

  RtMidiIn port_;
  InputSink& sink_;
  ErrorRecorder errors_;
};

class Output final : public MidiOutputDevice {
 public:
  Output() : port_(RtMidi::LINUX_ALSA, kClientName) { errors_.watch(port_); }
  ~Output() override { port_.closePort(); }
  MidiResult open(int index) {
    port_.openPort(static_cast<unsigned>(index), std::string(kClientName) + " out");
    return errors_.failed || !port_.isPortOpen() ? kMidiError : kMidiOk;
  }
  MidiResult send(const std::uint8_t* bytes, std::size_t length) override {
    // Cleared first, so an earlier failure does not count against this message.
    errors_.failed = false;
    port_.sendMessage(bytes, length);
    return errors_.failed ? kMidiError : kMidiOk;
  }

 private:
  RtMidiOut port_;
  ErrorRecorder errors_;
};

}  // namespace

struct RtMidiBackend::Impl {
  std::unique_ptr<RtMidiIn> inputs;  // listers of the devices
  std::unique_ptr<RtMidiOut> outputs;
  ErrorRecorder errors;
};

namespace {
// The library prints its own complaint on the console when the sequencer
// is missing: the sequencer is asked first, quietly.
bool sequencerPresent() {
  snd_seq_t* sequencer = nullptr;
  if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) return false;
  snd_seq_close(sequencer);
  return true;
}
}  // namespace

RtMidiBackend::RtMidiBackend() {
  if (!sequencerPresent()) return;
  try {
    auto impl = std::make_unique<Impl>();
    impl->inputs = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
    impl->outputs = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
    impl->errors.watch(*impl->inputs);
    impl->errors.watch(*impl->outputs);
    // Moved in last: if either constructor throws, impl_ stays null and ok() is false, so the
    // other methods never meet a half-built pair.
    impl_ = std::move(impl);
  } catch (const RtMidiError&) {
    // No sequencer on this machine.
  }
}

RtMidiBackend::~RtMidiBackend() = default;

bool RtMidiBackend::ok() const { return impl_ != nullptr; }

int RtMidiBackend::deviceCount(Direction direction) {
  if (!impl_) return 0;
  RtMidi& lister = direction == Direction::input ? static_cast<RtMidi&>(*impl_->inputs) : *impl_->outputs;
  return static_cast<int>(lister.getPortCount());
}

std::string RtMidiBackend::deviceName(Direction direction, int index) {
  // The count is asked afresh, since ports can vanish after the caller last listed them.
  if (!impl_ || index < 0 || index >= deviceCount(direction)) return {};
  RtMidi& lister = direction == Direction::input ? static_cast<RtMidi&>(*impl_->inputs) : *impl_->outputs;
  std::string name = lister.getPortName(static_cast<unsigned>(index));
  return stableDeviceName(name);
}

MidiResult RtMidiBackend::openInput(int index, InputSink& sink, std::unique_ptr<MidiInputDevice>& device) {
  if (!impl_) return kMidiBadDevice;
  try {
    auto input = std::make_unique<Input>(sink);
    MidiResult result = input->open(index);
    // The caller's pointer is set only on success; a failed input is destroyed on return.
    if (result == kMidiOk) device = std::move(input);
    return result;
  } catch (const RtMidiError&) {
    return kMidiError;
  }
}

MidiResult RtMidiBackend::openOutput(int index, std::unique_ptr<MidiOutputDevice>& device) {
  if (!impl_) return kMidiBadDevice;
  try {
    auto output = std::make_unique<Output>();
    MidiResult result = output->open(index);
    if (result == kMidiOk) device = std::move(output);
    return result;
  } catch (const RtMidiError&) {
    return kMidiError;
  }
}

// Cuts the trailing client and port numbers, which may change between runs, and returns any name
// not of that form whole. In the example below the digits start at 36 and 33, so the first 32
// characters remain.
std::string stableDeviceName(const std::string& name) {
  // ALSA appends " client:port", as in "Midi Through:Midi Through Port-0 14:0".
  std::size_t end = name.size();
  auto digitsBefore = [&](std::size_t at) {
    std::size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
    return start;
  };
  std::size_t portStart = digitsBefore(end);
  // The test for 0 comes before the look at the preceding character, so a name of digits alone is
  // not read before its start.
  if (portStart == end || portStart == 0 || name[portStart - 1] != ':') return name;
  std::size_t clientStart = digitsBefore(portStart - 1);
  // Equality means no digits stand before the colon: "Synth:1" has its colon at 5, the search
  // returns 5, and the name is kept.
  if (clientStart == portStart - 1 || clientStart == 0 || name[clientStart - 1] != ' ') return name;
  return name.substr(0, clientStart - 1);
}

}  // namespace platform::midi

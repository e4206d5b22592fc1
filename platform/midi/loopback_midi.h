#pragma once
// In-process MIDI devices: named virtual inputs and outputs that a test (or a
// machine with no MIDI at all) creates. Injected input is delivered on the
// backend's own thread, or at once when asked; every output is recorded
// with the clock time at which it was sent.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/midi/midi_backend.h"

namespace platform::midi {

class LoopbackMidi final : public MidiBackend {
 public:
  struct SentMessage {
    int device;
    TimeMs timeMs;
    std::vector<std::uint8_t> bytes;
  };

  LoopbackMidi();
  ~LoopbackMidi() override;

  int addDevice(Direction direction, std::string name);
  // The device leaves the machine, as a keyboard unplugged: it is listed
  // with no name, takes no open, an open input of it delivers nothing and
  // an open output of it sends nothing, each send failing.
  void unplug(Direction direction, int index);
  // Opens of this device fail as if another program held it.
  void setAllocatedElsewhere(Direction direction, int index, bool allocated);

  // Queues one whole message (short or system-exclusive) for the backend's
  // delivery thread; dropped when the input is not open at delivery.
  void inject(int input, std::vector<std::uint8_t> bytes);
  void injectShort(int input, std::uint32_t message);
  // Delivers on the calling thread before returning.
  void injectNow(int input, const std::vector<std::uint8_t>& bytes);
  // Waits until every queued message has been delivered.
  bool waitUntilDelivered(std::chrono::milliseconds limit = std::chrono::seconds(5));

  std::vector<SentMessage> sent() const;
  void clearSent();
  bool waitForSent(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5));

  int deviceCount(Direction direction) override;
  std::string deviceName(Direction direction, int index) override;
  MidiResult openInput(int index, InputSink& sink, std::unique_ptr<MidiInputDevice>& device) override;
  MidiResult openOutput(int index, std::unique_ptr<MidiOutputDevice>& device) override;

 private:
  class Input;
  class Output;
  struct Device {
    std::string name;
    bool allocatedElsewhere = false;
    bool unplugged = false;
    InputSink* sink = nullptr;  // inputs: set while open
  };
  struct Pending {
    int input;
    std::vector<std::uint8_t> bytes;
  };

  std::vector<Device>& devices(Direction direction) { return direction == Direction::input ? inputs_ : outputs_; }
  void deliver(int input, const std::vector<std::uint8_t>& bytes);
  void closeInput(int index);
  MidiResult record(int output, const std::uint8_t* bytes, std::size_t length);
  void deliveryLoop();

  std::mutex devicesMutex_;
  std::vector<Device> inputs_;
  std::vector<Device> outputs_;

  // Held while a message is handed to a sink, so a close waits for it.
  std::recursive_mutex deliveryMutex_;

  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::deque<Pending> queue_;
  bool delivering_ = false;
  bool stopping_ = false;

  mutable std::mutex sentMutex_;
  std::condition_variable sentChanged_;
  std::vector<SentMessage> sent_;

  std::thread deliveryThread_;
};

}  // namespace platform::midi

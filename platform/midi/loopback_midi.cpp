/*
 * Plays the part of MIDI devices in memory: injected bytes reach the sink of an opened input, and
 * bytes sent to an output are kept in a list that can be read and waited on. inject queues its
 * message for deliveryLoop on a thread of its own, while injectNow calls the sink on the caller's
 * thread; both end in deliver. Code that needs both locks takes deliveryMutex_ before
 * devicesMutex_, and another order could deadlock.
 */
#include "platform/midi/loopback_midi.h"

#include "platform/midi/midi_bytes.h"

namespace platform::midi {

class LoopbackMidi::Input final : public MidiInputDevice {
 public:
  Input(LoopbackMidi& owner, int index) : owner_(owner), index_(index) {}
  // closeInput waits for a running receive, so this input's sink is no longer being called once
  // the destructor returns. The owner must outlive the device.
  ~Input() override { owner_.closeInput(index_); }

 private:
  LoopbackMidi& owner_;
  int index_;
};

class LoopbackMidi::Output final : public MidiOutputDevice {
 public:
  Output(LoopbackMidi& owner, int index) : owner_(owner), index_(index) {}
  MidiResult send(const std::uint8_t* bytes, std::size_t length) override {
    return owner_.record(index_, bytes, length);
  }

 private:
  LoopbackMidi& owner_;
  int index_;
};

LoopbackMidi::LoopbackMidi() : deliveryThread_([this] { deliveryLoop(); }) {}

// Messages still queued are discarded, but a delivery under way finishes before join returns.
// stopping_ is set under the lock so that the loop cannot miss it between its check and its sleep.
LoopbackMidi::~LoopbackMidi() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueChanged_.notify_all();
  deliveryThread_.join();
}

int LoopbackMidi::addDevice(Direction direction, std::string name) {
  std::lock_guard lock(devicesMutex_);
  devices(direction).push_back(Device{std::move(name)});
  return static_cast<int>(devices(direction).size()) - 1;
}

// The entry stays in the list, so the devices after it keep their indexes. Taking deliveryMutex_
// lets a running receive finish before the sink is forgotten. An index out of range throws, from
// at().
void LoopbackMidi::unplug(Direction direction, int index) {
  std::lock_guard delivery(deliveryMutex_);
  std::lock_guard lock(devicesMutex_);
  Device& device = devices(direction).at(index);
  device.unplugged = true;
  device.name.clear();
  device.sink = nullptr;
}

void LoopbackMidi::setAllocatedElsewhere(Direction direction, int index, bool allocated) {
  std::lock_guard lock(devicesMutex_);
  devices(direction).at(index).allocatedElsewhere = allocated;
}

int LoopbackMidi::deviceCount(Direction direction) {
  std::lock_guard lock(devicesMutex_);
  return static_cast<int>(devices(direction).size());
}

std::string LoopbackMidi::deviceName(Direction direction, int index) {
  std::lock_guard lock(devicesMutex_);
  auto& list = devices(direction);
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index].name : std::string();
}

MidiResult LoopbackMidi::openInput(int index, InputSink& sink, std::unique_ptr<MidiInputDevice>& device) {
  std::lock_guard delivery(deliveryMutex_);
  std::lock_guard lock(devicesMutex_);
  if (index < 0 || index >= static_cast<int>(inputs_.size()) || inputs_[index].unplugged) return kMidiBadDevice;
  if (inputs_[index].allocatedElsewhere) return kMidiAllocated;
  inputs_[index].sink = &sink;
  device = std::make_unique<Input>(*this, index);
  return kMidiOk;
}

MidiResult LoopbackMidi::openOutput(int index, std::unique_ptr<MidiOutputDevice>& device) {
  std::lock_guard lock(devicesMutex_);
  if (index < 0 || index >= static_cast<int>(outputs_.size())) return kMidiBadDevice;
  if (outputs_[index].allocatedElsewhere) return kMidiAllocated;
  device = std::make_unique<Output>(*this, index);
  return kMidiOk;
}

void LoopbackMidi::closeInput(int index) {
  std::lock_guard delivery(deliveryMutex_);
  std::lock_guard lock(devicesMutex_);
  inputs_[index].sink = nullptr;
}

// deliveryMutex_ is held through receive, so deliveries never overlap and a sink cannot be closed
// in the middle of one. devicesMutex_ is let go first, so the sink can send to an output from
// within receive. Bytes for an unknown or unopened input are dropped.
void LoopbackMidi::deliver(int input, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard delivery(deliveryMutex_);
  InputSink* sink;
  {
    std::lock_guard lock(devicesMutex_);
    if (input < 0 || input >= static_cast<int>(inputs_.size())) return;
    sink = inputs_[input].sink;
  }
  if (sink) sink->receive(bytes.data(), bytes.size(), steadyMicros());
}

void LoopbackMidi::inject(int input, std::vector<std::uint8_t> bytes) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(Pending{input, std::move(bytes)});
  }
  queueChanged_.notify_all();
}

void LoopbackMidi::injectShort(int input, std::uint32_t message) {
  std::uint8_t bytes[3];
  std::size_t length = unpackShortMessage(message, bytes);
  inject(input, std::vector<std::uint8_t>(bytes, bytes + length));
}

void LoopbackMidi::injectNow(int input, const std::vector<std::uint8_t>& bytes) { deliver(input, bytes); }

// An empty queue is not enough: a message leaves queue_ before its receive has run, and
// delivering_ covers that gap. False means the limit passed first.
bool LoopbackMidi::waitUntilDelivered(std::chrono::milliseconds limit) {
  std::unique_lock lock(queueMutex_);
  return queueChanged_.wait_for(lock, limit, [&] { return queue_.empty() && !delivering_; });
}

void LoopbackMidi::deliveryLoop() {
  std::unique_lock lock(queueMutex_);
  for (;;) {
    queueChanged_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    delivering_ = true;
    // Unlocked for the delivery, so inject can be called meanwhile, even by the sink itself.
    lock.unlock();
    deliver(next.input, next.bytes);
    lock.lock();
    delivering_ = false;
    queueChanged_.notify_all();
  }
}

MidiResult LoopbackMidi::record(int output, const std::uint8_t* bytes, std::size_t length) {
  {
    // Checked at each send, so an output unplugged while open starts to fail and its bytes are not
    // recorded.
    std::lock_guard lock(devicesMutex_);
    if (outputs_[output].unplugged) return kMidiBadDevice;
  }
  {
    std::lock_guard lock(sentMutex_);
    sent_.push_back(SentMessage{output, nowMs(), std::vector<std::uint8_t>(bytes, bytes + length)});
  }
  sentChanged_.notify_all();
  return kMidiOk;
}

std::vector<LoopbackMidi::SentMessage> LoopbackMidi::sent() const {
  std::lock_guard lock(sentMutex_);
  return sent_;
}

void LoopbackMidi::clearSent() {
  std::lock_guard lock(sentMutex_);
  sent_.clear();
}

// count is the total since the last clearSent, not the number of new messages: with 2 already
// recorded, a count of 3 waits for one more and a count of 2 returns true at once.
bool LoopbackMidi::waitForSent(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(sentMutex_);
  return sentChanged_.wait_for(lock, limit, [&] { return sent_.size() >= count; });
}

}  // namespace platform::midi

#pragma once
// The least that any engine with an input ring and a thread of its own pays
// for a message: the delivery hands it through a semaphore to a consumer at
// real-time priority, which sends it at once to the backend's output. The
// latency benchmarks play it beside the engine, on the same backend, as
// the floor their figures are judged against.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <thread>

#include "platform/midi/midi_backend.h"
#include "platform/thread/realtime_priority.h"

class HandoffFloor final : public platform::midi::InputSink {
 public:
  explicit HandoffFloor(platform::midi::MidiBackend& backend) {
    backend.openOutput(0, output_);
    consumer_ = std::thread([this] { consume(); });
    platform::requestRealtimePriority(consumer_);
  }
  ~HandoffFloor() {
    stopping_.store(true, std::memory_order_relaxed);
    filled_.release();
    consumer_.join();
  }
  HandoffFloor(const HandoffFloor&) = delete;
  HandoffFloor& operator=(const HandoffFloor&) = delete;

  // The playing thread; never waits. One message at a time: the next comes
  // only once this one has arrived at the output.
  void receive(const std::uint8_t* bytes, std::size_t length, platform::MicroTime) override {
    length_ = std::min(length, message_.size());
    std::copy_n(bytes, length_, message_.begin());
    filled_.release();
  }

 private:
  // The consumer thread, at real-time priority when granted.
  void consume() {
    for (;;) {
      filled_.acquire();
      if (stopping_.load(std::memory_order_relaxed)) return;
      output_->send(message_.data(), length_);
    }
  }

  std::unique_ptr<platform::midi::MidiOutputDevice> output_;
  std::array<std::uint8_t, 3> message_{};
  std::size_t length_ = 0;
  std::counting_semaphore<> filled_{0};
  std::atomic<bool> stopping_{false};
  std::thread consumer_;
};

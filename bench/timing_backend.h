#pragma once
// A MIDI backend for latency benchmarks: one keyboard the benchmark plays
// on its own thread, and one output that counts and times what arrives.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/midi/midi_backend.h"

class TimingBackend final : public platform::midi::MidiBackend {
 public:
  using Clock = std::chrono::steady_clock;

  int deviceCount(platform::midi::Direction) override { return 1; }
  std::string deviceName(platform::midi::Direction, int) override { return "Timing"; }
  platform::midi::MidiResult openInput(int, platform::midi::InputSink& sink,
                                       std::unique_ptr<platform::midi::MidiInputDevice>& device) override {
    keyboard_ = &sink;
    device = std::make_unique<platform::midi::MidiInputDevice>();
    return platform::midi::kMidiOk;
  }
  platform::midi::MidiResult openOutput(int, std::unique_ptr<platform::midi::MidiOutputDevice>& device) override {
    device = std::make_unique<Output>(*this);
    return platform::midi::kMidiOk;
  }

  // Plays one short message on the keyboard and waits until `expected`
  // messages more have arrived at the output; returns the seconds to the
  // last of them.
  double playAndWait(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint64_t expected) {
    return playAndWait(*keyboard_, status, data1, data2, expected);
  }
  // The same, delivered to `sink` in place of the keyboard's own.
  double playAndWait(platform::midi::InputSink& sink, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                     std::uint64_t expected) {
    std::uint64_t target = arrivals_.load(std::memory_order_acquire) + expected;
    std::uint8_t bytes[3] = {status, data1, data2};
    auto start = Clock::now();
    sink.receive(bytes, 3, platform::steadyMicros());
    while (arrivals_.load(std::memory_order_acquire) < target) {
    }
    auto last = Clock::duration(lastArrival_.load(std::memory_order_relaxed));
    return std::chrono::duration<double>(last - start.time_since_epoch()).count();
  }

 private:
  struct Output final : platform::midi::MidiOutputDevice {
    explicit Output(TimingBackend& owner) : owner(owner) {}
    platform::midi::MidiResult send(const std::uint8_t*, std::size_t) override {
      owner.lastArrival_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
      owner.arrivals_.fetch_add(1, std::memory_order_release);
      return platform::midi::kMidiOk;
    }
    TimingBackend& owner;
  };

  platform::midi::InputSink* keyboard_ = nullptr;
  std::atomic<std::uint64_t> arrivals_{0};
  std::atomic<Clock::rep> lastArrival_{0};
};

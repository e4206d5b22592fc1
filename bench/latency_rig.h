#pragma once
// The engine as it runs on stage over the timing backend and, beside it on
// the same backend, the hand-over floor. Each timed message goes through
// both, the floor first, so that both see the same machine; the rig
// reports the median and 99th percentile of each and their ratios. A second
// path through the engine may be timed in the same run to compare with.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "bench/handoff_floor.h"
#include "bench/installed_backend.h"
#include "bench/percentiles.h"
#include "bench/timing_backend.h"
#include "tests/support/stage_engine.h"

// How the benchmark plays: messages right after one another, so that the
// machine never idles and the figure is mostly the engine's own work; or
// paused like a player between gestures, so that every gesture wakes the
// consumer on an idle machine.
struct PlayingPattern {
  double shortestPauseMs;
  double longestPauseMs;
};
inline constexpr PlayingPattern kBackToBack{0, 0};
inline constexpr PlayingPattern kLikeAPlayer{1, 10};

class LatencyRig {
 public:
  explicit LatencyRig(PlayingPattern pattern) : pauseMs_(pattern.shortestPauseMs, pattern.longestPauseMs) {}

  // Once the documents are set up.
  void start(benchmark::State& state) {
    latencies_.reserve(state.max_iterations);
    floorLatencies_.reserve(state.max_iterations);
    secondPathLatencies_.reserve(state.max_iterations);
    if (!engine_.start()) state.SkipWithError("the engine did not start");
  }

  // Times one message through the floor and through the engine, each after
  // its pause; `notes` is what the engine sends for it, the floor one.
  void time(benchmark::State& state, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint64_t notes) {
    double seconds = throughFloorThenEngine(status, data1, data2, notes, &floorLatencies_);
    latencies_.push_back(seconds * 1e6);
    state.SetIterationTime(seconds);
  }
  // The same for a second path through the engine, reported beside the
  // first.
  void timeSecondPath(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint64_t notes) {
    secondPathLatencies_.push_back(throughFloorThenEngine(status, data1, data2, notes, nullptr) * 1e6);
  }
  // An untimed message that follows a timed one at once, as a key's release
  // follows its press.
  void play(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint64_t notes) {
    backend_->playAndWait(status, data1, data2, notes);
  }

  void report(benchmark::State& state) {
    if (latencies_.empty()) return;
    std::sort(latencies_.begin(), latencies_.end());
    std::sort(floorLatencies_.begin(), floorLatencies_.end());
    double median = percentile(latencies_, 0.5), p99 = percentile(latencies_, 0.99);
    double floorMedian = percentile(floorLatencies_, 0.5), floorP99 = percentile(floorLatencies_, 0.99);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["floor_median_us"] = floorMedian;
    state.counters["floor_p99_us"] = floorP99;
    state.counters["p50_ratio"] = median / floorMedian;
    state.counters["p99_ratio"] = p99 / floorP99;
    if (secondPathLatencies_.empty()) return;
    std::sort(secondPathLatencies_.begin(), secondPathLatencies_.end());
    double secondMedian = percentile(secondPathLatencies_, 0.5), secondP99 = percentile(secondPathLatencies_, 0.99);
    state.counters["second_median_us"] = secondMedian;
    state.counters["second_p99_us"] = secondP99;
    state.counters["p50_vs_second"] = median / secondMedian;
    state.counters["p99_vs_second"] = p99 / secondP99;
  }

 private:
  // Seconds through the engine; the floor's time goes to `floorSamples`
  // when there is one.
  double throughFloorThenEngine(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint64_t notes,
                                std::vector<double>* floorSamples) {
    pause();
    double floorSeconds = backend_->playAndWait(floor_, status, data1, data2, 1);
    if (floorSamples) floorSamples->push_back(floorSeconds * 1e6);
    pause();
    return backend_->playAndWait(status, data1, data2, notes);
  }

  // Not timed: the benchmark thread sleeps, and so do the consumers.
  void pause() {
    double ms = pauseMs_(random_);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
  }

  // Ended in reverse: the engine and the floor before the backend they
  // send to.
  InstalledBackend<TimingBackend> backend_;
  HandoffFloor floor_{*backend_};
  StageEngine engine_;
  std::uniform_real_distribution<double> pauseMs_;
  std::mt19937 random_{20240601};
  std::vector<double> latencies_;
  std::vector<double> floorLatencies_;
  std::vector<double> secondPathLatencies_;
};

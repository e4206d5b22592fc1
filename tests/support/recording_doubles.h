#pragma once
// Recording stand-ins for what the engine spine calls outside itself: the
// neighbour services of the windows and the engine steps built later.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_steps.h"
#include "engine/neighbours.h"

// Installs counting neighbour services; restores empty ones on destruction.
class RecordingNeighbours {
 public:
  RecordingNeighbours();
  ~RecordingNeighbours();

  static inline std::atomic<int> wakeFrames{0};
  static inline std::atomic<int> joystickPolls{0};
  static inline std::atomic<int> resendClears{0};
  static inline std::atomic<bool> surfaceExists{false};
};

// Installs engine steps that record their calls in order.
class RecordingEngineSteps {
 public:
  RecordingEngineSteps();
  ~RecordingEngineSteps();

  static std::vector<std::string> calls();
  static std::vector<EngineEvent> events();
  static void record(std::string call);

 private:
  static inline std::mutex mutex_;
  static inline std::vector<std::string> calls_;
  static inline std::vector<EngineEvent> events_;
};

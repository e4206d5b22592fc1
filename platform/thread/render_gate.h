#pragma once
// Between control calls into a library and the render thread that calls the
// same library: a control call raises `busy`, then waits for `rendering` to
// drop; a block raises `rendering`, then backs off if `busy` is up. Both
// sides store before they load, sequentially consistent, so at least one of
// them sees the other. The render thread never waits.

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

struct RenderGate {
  std::mutex controlCalls;
  std::atomic<bool> busy{false};
  std::atomic<bool> rendering{false};

  // Render thread; never waits: whether the block may call the library, in
  // which case leaveBlock() follows.
  bool enterBlock() {
    if (busy.load()) return false;
    rendering.store(true);
    if (!busy.load()) return true;
    rendering.store(false);
    return false;
  }
  void leaveBlock() { rendering.store(false); }
};

// Control threads: holds the render back for one call into the library, and
// keeps other control threads out of it. With a patience, a block that is
// still under way once it has passed is left so (blockEnded() false), and
// the caller must not call the library.
class ControlCall {
 public:
  explicit ControlCall(RenderGate& gate) : lock_(gate.controlCalls), gate_(gate) {
    gate_.busy.store(true);
    while (gate_.rendering.load()) std::this_thread::yield();
  }
  ControlCall(RenderGate& gate, std::chrono::milliseconds patience) : lock_(gate.controlCalls), gate_(gate) {
    gate_.busy.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    // Once seen down, `rendering` stays down for the library: a block that
    // raises it now backs off. Looking again could catch one backing off.
    blockEnded_ = !gate_.rendering.load();
    while (!blockEnded_ && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
      blockEnded_ = !gate_.rendering.load();
    }
  }
  ~ControlCall() { gate_.busy.store(false); }
  ControlCall(const ControlCall&) = delete;
  ControlCall& operator=(const ControlCall&) = delete;
  bool blockEnded() const { return blockEnded_; }

 private:
  std::lock_guard<std::mutex> lock_;
  RenderGate& gate_;
  bool blockEnded_ = true;
};

}  // namespace platform

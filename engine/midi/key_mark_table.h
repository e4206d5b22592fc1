#pragma once
// What the monitor's keys must show as marks. A style change marks and
// unmarks hundreds of keys at once: the engine writes them here and posts
// one window message, so the ring never fills with marks and a mark the
// ring could not take is still shown at the next drain.

#include <array>
#include <atomic>
#include <cstdint>

class KeyMarkTable {
 public:
  // The monitor's two layers: keys marked as triggers, and the marks that
  // a released note clears.
  enum Side : int { marked = 0, unmarked = 1 };
  static constexpr int kKeys = 2 * 16 * 128;

  // Any thread; never waits. A look of 0 shows no mark.
  void set(Side side, int channel, int pitch, int look);
  // Any thread; never waits: the keyboard starts again with no mark.
  void clear();
  int look(Side side, int channel, int pitch) const;
  // Any thread: true for the one writer that must tell the window; the
  // window's `take` makes the next writer tell it again.
  bool claimMessage();
  void releaseMessage() { messagePending_.store(false); }

  // GUI thread: calls show(side, channel, pitch, look) for every key whose
  // look changed since the last call.
  template <typename Show>
  void take(Show&& show) {
    messagePending_.store(false);
    const std::uint32_t version = version_.load();
    if (version == shownVersion_) return;
    shownVersion_ = version;
    for (int i = 0; i < kKeys; ++i) {
      const std::uint8_t look = looks_[i].load(std::memory_order_relaxed);
      if (look == shown_[i]) continue;
      shown_[i] = look;
      show(static_cast<Side>(i / (16 * 128)), (i / 128) % 16, i % 128, static_cast<int>(look));
    }
  }

 private:
  std::array<std::atomic<std::uint8_t>, kKeys> looks_{};
  std::atomic<std::uint32_t> version_{0};
  std::atomic<bool> messagePending_{false};
  std::array<std::uint8_t, kKeys> shown_{};  // GUI thread only
  std::uint32_t shownVersion_ = 0;           // GUI thread only
};

extern KeyMarkTable keyMarkTable;

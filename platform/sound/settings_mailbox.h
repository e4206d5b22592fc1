#pragma once
// The latest settings of a DSP unit, posted by the control thread and taken
// by the render thread without either waiting: a sequence lock over atomic
// words. The render thread that finds a post in progress keeps what it has
// and takes the new value at a later block.

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <type_traits>

namespace platform::sound {

template <typename T>
class SettingsMailbox {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(std::uint32_t) == 0);
  static constexpr std::size_t kWords = sizeof(T) / sizeof(std::uint32_t);
  using Words = std::array<std::uint32_t, kWords>;

 public:
  // Control thread, one writer at a time.
  void post(const T& value) {
    const auto words = std::bit_cast<Words>(value);
    const std::uint32_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < kWords; ++i) words_[i].store(words[i], std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
  }

  // Render thread; never waits: true with the value posted last when it is
  // newer than the one taken last and no post is in progress.
  bool take(T& value) {
    const std::uint32_t sequence = sequence_.load(std::memory_order_acquire);
    if (sequence == taken_ || (sequence & 1) != 0) return false;
    Words words;
    for (std::size_t i = 0; i < kWords; ++i) words[i] = words_[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (sequence_.load(std::memory_order_relaxed) != sequence) return false;
    value = std::bit_cast<T>(words);
    taken_ = sequence;
    return true;
  }

 private:
  std::atomic<std::uint32_t> sequence_{0};
  std::array<std::atomic<std::uint32_t>, kWords> words_{};
  std::uint32_t taken_ = 0;  // render thread only
};

}  // namespace platform::sound

// A termination signal on a stage rig: every open MIDI output gets its
// silence before the signal's time runs out, however long the window takes
// to answer and each device takes to close.

#include "app/startup/termination.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/midi/midi_out_ports.h"
#include "platform/clock/termination_signals.h"
#include "platform/midi/midi_ports.h"

using namespace std::chrono_literals;
namespace pm = platform::midi;

namespace {

// Outputs that tell stderr once they have been sent pedal up and all notes
// off on every channel with nothing after, and whose close takes as long as
// a JACK output's may when its queue does not drain.
class SlowClosingOutputs final : public pm::MidiBackend {
 public:
  static constexpr int kOutputs = 5;
  // Bit n: output n is silent.
  static inline std::atomic<int> silentOutputs{0};
  static inline std::atomic<int> silentAtFirstClose{-1};
  int deviceCount(pm::Direction direction) override { return direction == pm::Direction::output ? kOutputs : 0; }
  std::string deviceName(pm::Direction direction, int index) override {
    return index < deviceCount(direction) ? "Out " + std::to_string(index + 1) : std::string();
  }
  pm::MidiResult openInput(int, pm::InputSink&, std::unique_ptr<pm::MidiInputDevice>&) override {
    return pm::kMidiBadDevice;
  }
  pm::MidiResult openOutput(int index, std::unique_ptr<pm::MidiOutputDevice>& device) override {
    device = std::make_unique<Output>(index);
    return pm::kMidiOk;
  }

 private:
  class Output final : public pm::MidiOutputDevice {
   public:
    explicit Output(int index) : index_(index) {}
    ~Output() override {
      int none = -1;
      silentAtFirstClose.compare_exchange_strong(none, silentOutputs.load());
      std::this_thread::sleep_for(450ms);
    }
    pm::MidiResult send(const std::uint8_t* bytes, std::size_t length) override {
      const bool silencing =
          length == 3 && (bytes[0] & 0xF0) == 0xB0 && (bytes[1] == 64 || bytes[1] == 123) && bytes[2] == 0;
      const std::uint32_t before = silenced_;
      silenced_ = silencing ? silenced_ | 1u << ((bytes[0] & 0x0F) * 2 + (bytes[1] == 123)) : 0;
      if (silenced_ == kWhole) silentOutputs |= 1 << index_;
      if (before != kWhole && silenced_ == kWhole) {
        const std::string told = "out " + std::to_string(index_) + " silent; ";
        (void)!write(STDERR_FILENO, told.data(), told.size());
      }
      return pm::kMidiOk;
    }

   private:
    static constexpr std::uint32_t kWhole = 0xFFFFFFFF;  // both controllers on the 16 channels
    int index_;
    std::uint32_t silenced_ = 0;
  };
};

// The child: five outputs open, a window that never answers (nothing runs
// the toolkit's events here), then the signal.
void playThenReceive(int signal) {
  platform::installTerminationHandler(endOnTerminationSignal);
  pm::installBackend(std::make_unique<SlowClosingOutputs>());
  for (int port = 0; port < SlowClosingOutputs::kOutputs; ++port)
    if (!openMidiOutPort(port, port, 0)) std::_Exit(2);
  kill(getpid(), signal);
  std::this_thread::sleep_for(10s);
  std::_Exit(0);
}

}  // namespace

TEST(TerminationDeathTest, EverySignalSilencesEveryOpenOutput) {
  // The toolkit's threads already run: the child starts afresh rather than
  // forked among them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(playThenReceive(signal), testing::KilledBySignal(signal),
                "out 0 silent; out 1 silent; out 2 silent; out 3 silent; out 4 silent; ")
        << signal;
  }
}

// A restart or a quit while the outputs play: no output waits for another's
// close to be silenced.
TEST(Termination, EveryOutputIsSilentBeforeTheFirstCloses) {
  SlowClosingOutputs::silentOutputs = 0;
  SlowClosingOutputs::silentAtFirstClose = -1;
  pm::installBackend(std::make_unique<SlowClosingOutputs>());
  for (int port = 0; port < SlowClosingOutputs::kOutputs; ++port) ASSERT_TRUE(openMidiOutPort(port, port, 0));
  closeAllPorts();
  pm::installBackend(nullptr);
  EXPECT_EQ(SlowClosingOutputs::silentAtFirstClose, 0b11111);
}

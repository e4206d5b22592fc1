/*
 * Plays audio without hardware: time moves only when a caller pulls frames. The backend and the
 * devices it opens hold the same state, whose mutex guards the name lists, the queued input and
 * the device opened last. Control runs from adding names, through open and start, to pull, which
 * hands each block's queued input to the input callback and then asks the render callback for
 * stereo output. Both callbacks run on the pulling thread with the mutex held, so they must not
 * call anything here that locks it.
 */
#include "platform/sound/offline_audio.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "platform/sound/render_clock.h"

namespace platform::sound {

namespace {

class OfflineDevice;

struct Shared {
  Shared(double rate, int block, double minBuffer) : sampleRate(rate), blockFrames(block), minBufferMs(minBuffer) {}

  const double sampleRate;
  const int blockFrames;
  const double minBufferMs;

  // Held while a pull runs its callbacks, so that a stop returns only once
  // none runs.
  mutable std::mutex mutex;
  std::map<DeviceRole, std::vector<std::string>> names;
  DeviceRequest lastRequest;
  bool server = false;
  // Not owned: the caller of open owns the device, whose destructor clears this pointer.
  OfflineDevice* latest = nullptr;
  std::map<int, std::deque<float>> fed;  // by input channel
};

class OfflineDevice final : public AudioDevice {
 public:
  OfflineDevice(std::shared_ptr<Shared> state, DeviceRequest request, std::string name, RenderBlock render,
                InputBlock input)
      : state_(std::move(state)),
        request_(std::move(request)),
        name_(std::move(name)),
        render_(std::move(render)),
        input_(std::move(input)) {}

  // A later open may have replaced this device as the latest, and that newer one must stay
  // reachable. The lock is released before the members go, so the mutex outlives it even when this
  // device holds the last reference to the state.
  ~OfflineDevice() override {
    std::lock_guard lock(state_->mutex);
    if (state_->latest == this) state_->latest = nullptr;
  }

  double sampleRate() const override { return state_->sampleRate; }
  int blockFrames() const override { return state_->blockFrames; }
  double latencyMs() const override { return 1000.0 * state_->blockFrames / state_->sampleRate; }
  double minBufferMs() const override { return state_->minBufferMs; }
  std::string outputName() const override { return name_; }
  bool periodIsTheServers() const override { return state_->server; }
  // Frame counting restarts from zero at a new origin, while input still queued stays for the next
  // pull.
  bool start(Problem&) override {
    std::lock_guard lock(state_->mutex);
    running_ = true;
    origin_ = steadyMicros();
    rendered_ = 0;
    return true;
  }
  bool stop() override {
    std::lock_guard lock(state_->mutex);
    running_ = false;
    return true;
  }
  int xruns() const override { return 0; }

  // With the state's mutex held.
  bool running() const { return running_; }
  // Frames follow one another at the rate from the start, whenever the test
  // pulls them.
  MicroTime momentOfFrame(std::int64_t frame) const {
    // Computed from the origin rather than added up block by block, so rounding does not
    // accumulate: at 48000 Hz frame 64 falls 1333 microseconds after the start and frame 128 falls
    // 2667.
    return origin_ + std::llround(static_cast<double>(frame) * 1e6 / state_->sampleRate);
  }
  std::int64_t rendered() const { return rendered_; }
  void pull(int frames, std::vector<float>& out) {
    const int blockFrames = state_->blockFrames;
    std::vector<float> samples(blockFrames);
    out.resize(static_cast<std::size_t>(frames) * 2);
    // The last block may be short: with blocks of 64, pulling 150 frames gives 64, 64 and 22.
    for (int done = 0; done < frames; done += blockFrames) {
      const int length = std::min(blockFrames, frames - done);
      for (int channel : request_.inputChannels) {
        // A channel that was never fed gets an empty queue here, and so delivers silence.
        std::deque<float>& queued = state_->fed[channel];
        const auto taken = std::min<std::size_t>(queued.size(), length);
        // The copy returns where it ended, and silence fills the rest: 10 queued samples in a
        // block of 64 are followed by 54 zeros.
        std::fill(std::copy_n(queued.begin(), taken, samples.begin()), samples.begin() + length, 0.0f);
        queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(taken));
        if (input_) input_(channel, samples.data(), length);
      }
      float* stereo = out.data() + 2 * static_cast<std::size_t>(done);
      std::fill_n(stereo, 2 * length, 0.0f);
      // Set before the render callback runs, with the moment of this block's first frame;
      // rendered_ advances only afterwards.
      setRenderClock({momentOfFrame(rendered_), state_->sampleRate, blockFrames});
      if (render_) render_(stereo, length);
      rendered_ += length;
    }
  }

 private:
  std::shared_ptr<Shared> state_;
  const DeviceRequest request_;
  const std::string name_;
  const RenderBlock render_;
  const InputBlock input_;
  bool running_ = false;
  MicroTime origin_ = 0;
  std::int64_t rendered_ = 0;
};

}  // namespace

// Deriving from Shared lets the backend's pointer convert to the one devices hold, which keeps the
// state alive after the backend is gone.
struct OfflineAudio::State : Shared {
  using Shared::Shared;
};

// At least one frame per block, since the loop in pull advances by this size and would not end at
// zero.
OfflineAudio::OfflineAudio(double sampleRate, int blockFrames, double minBufferMs)
    : state_(std::make_shared<State>(sampleRate, std::max(blockFrames, 1), minBufferMs)) {}

OfflineAudio::~OfflineAudio() = default;

void OfflineAudio::addDevice(DeviceRole role, std::string name) {
  std::lock_guard lock(state_->mutex);
  state_->names[role].push_back(std::move(name));
}

void OfflineAudio::actAsAServer() {
  std::lock_guard lock(state_->mutex);
  state_->server = true;
}

std::vector<std::string> OfflineAudio::deviceNames(DeviceRole role) {
  std::lock_guard lock(state_->mutex);
  return state_->names[role];
}

std::unique_ptr<AudioDevice> OfflineAudio::open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                                Problem& error) {
  std::lock_guard lock(state_->mutex);
  // A role without names counts zero devices, so every index is refused, and a refused open leaves
  // the latest device and last request as they were.
  const auto count = static_cast<int>(state_->names[request.role].size());
  if (request.device < 0 || request.device >= count) {
    error = problem("no audio device %s among %s", std::to_string(request.device), std::to_string(count));
    return nullptr;
  }
  auto device = std::make_unique<OfflineDevice>(state_, request, state_->names[request.role][request.device],
                                                std::move(render), std::move(input));
  state_->latest = device.get();
  state_->lastRequest = request;
  return device;
}

std::vector<float> OfflineAudio::pull(int frames) {
  std::lock_guard lock(state_->mutex);
  std::vector<float> out;
  // Checked under the same lock that start, stop and the device's destructor take, so the device
  // cannot stop or vanish midway.
  if (state_->latest && state_->latest->running() && frames > 0) state_->latest->pull(frames, out);
  return out;
}

void OfflineAudio::feedInput(int channel, const std::vector<float>& samples) {
  std::lock_guard lock(state_->mutex);
  std::deque<float>& queued = state_->fed[channel];
  queued.insert(queued.end(), samples.begin(), samples.end());
}

bool OfflineAudio::running() const {
  std::lock_guard lock(state_->mutex);
  return state_->latest && state_->latest->running();
}

MicroTime OfflineAudio::momentOfFrame(std::int64_t frame) const {
  std::lock_guard lock(state_->mutex);
  return state_->latest ? state_->latest->momentOfFrame(frame) : 0;
}

// A stopped device keeps its count until it starts again or is destroyed.
std::int64_t OfflineAudio::framesRendered() const {
  std::lock_guard lock(state_->mutex);
  return state_->latest ? state_->latest->rendered() : 0;
}

DeviceRequest OfflineAudio::lastRequest() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastRequest;
}

}  // namespace platform::sound

#include "platform/sound/portaudio_backend.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sound/render_clock.h"
#include "platform/thread/keep_forever.h"

namespace platform::sound {

namespace {

// Renders longer than this arrive in pieces, so the interleaved buffer is
// allocated once.
constexpr unsigned long kChunkFrames = 4096;

std::string errorText(PaError error) {
  std::string text = Pa_GetErrorText(error);
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host && host->errorText && *host->errorText) text += std::string(": ") + host->errorText;
  }
  return text;
}

}  // namespace

// PortAudio as long as a backend or a device needs it.
struct PortAudioBackend::Session {
  Session() : initError(Pa_Initialize()) {}
  ~Session() {
    if (initError == paNoError) Pa_Terminate();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  PaError initError;
};

namespace {

std::vector<PaDeviceIndex> devicesFor(DeviceRole role) {
  std::vector<PaDeviceIndex> devices;
  if (role != DeviceRole::systemDefault) return devices;
  if (PaDeviceIndex device = Pa_GetDefaultOutputDevice(); device != paNoDevice) devices.push_back(device);
  return devices;
}

// A render longer than this many periods, or than the floor, has hung.
constexpr int kPatiencePeriods = 8;
constexpr auto kPatienceFloor = std::chrono::milliseconds(250);

// What the callback reaches, apart from PortAudio's own: let go of for good
// with its stream when a render does not return.
struct Callback {
  std::shared_ptr<PortAudioBackend::Session> session;
  RenderBlock render;
  int outputChannels = 0;
  std::vector<float> stereo = std::vector<float>(2 * kChunkFrames);
  PaStream* stream = nullptr;
  double rate = 0;
  std::atomic<int> xruns{0};
  std::atomic<int> lastFrames{0};
  // A stop raises `stopping`, then waits for `rendering` to drop; a block
  // raises `rendering`, then gives silence if `stopping` is up. Both store
  // before they load, so that at least one of them sees the other.
  std::atomic<bool> stopping{false};
  std::atomic<bool> rendering{false};
};

class PortAudioDevice final : public AudioDevice {
 public:
  PortAudioDevice(std::shared_ptr<PortAudioBackend::Session> session, RenderBlock render, int outputChannels,
                  double minBufferMs)
      : owned_(std::make_unique<Callback>()), callback_(owned_.get()), minBufferMs_(minBufferMs) {
    callback_->session = std::move(session);
    callback_->render = std::move(render);
    callback_->outputChannels = outputChannels;
  }

  // One let go of stays as it is.
  ~PortAudioDevice() override {
    if (stop() && callback_->stream) Pa_CloseStream(callback_->stream);
  }

  PaError openStream(const PaStreamParameters& out, double rate, unsigned long framesPerBuffer) {
    Callback& callback = *callback_;
    PaError result = Pa_OpenStream(&callback.stream, nullptr, &out, rate, framesPerBuffer, paNoFlag,
                                   &PortAudioDevice::process, &callback);
    if (result != paNoError) {
      callback.stream = nullptr;
      return result;
    }
    callback.rate = Pa_GetStreamInfo(callback.stream)->sampleRate;
    return result;
  }

  double sampleRate() const override { return callback_->rate; }
  int blockFrames() const override { return callback_->lastFrames.load(std::memory_order_relaxed); }
  double latencyMs() const override { return Pa_GetStreamInfo(callback_->stream)->outputLatency * 1000; }
  double minBufferMs() const override { return minBufferMs_; }
  int xruns() const override { return callback_->xruns.load(std::memory_order_relaxed); }

  bool start(std::string& error) override {
    if (running_) return true;
    if (letGo_) {
      error = "the device was let go of";
      return false;
    }
    callback_->xruns.store(0, std::memory_order_relaxed);
    callback_->stopping.store(false);
    if (PaError result = Pa_StartStream(callback_->stream); result != paNoError) {
      error = errorText(result);
      return false;
    }
    running_ = true;
    return true;
  }

  bool stop() override {
    if (letGo_) return false;
    if (!running_) return true;
    // The stream's stop waits for the block under way: only for one that
    // renders nothing more, and for a render that returns in time.
    Callback& callback = *callback_;
    callback.stopping.store(true);
    const auto giveUp = std::chrono::steady_clock::now() + patience();
    while (callback.rendering.load() && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running_ = false;
    if (callback.rendering.load()) {
      letGo_ = true;
      keepForever(std::move(owned_));
      return false;
    }
    Pa_StopStream(callback.stream);
    return true;
  }

 private:
  std::chrono::milliseconds patience() const {
    const double periodMs = 1000.0 * blockFrames() / std::max(sampleRate(), 1.0);
    return std::max(kPatienceFloor, std::chrono::milliseconds(static_cast<long>(kPatiencePeriods * periodMs)));
  }

  // The device's real-time thread: no allocation, lock or wait.
  static int process(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags flags, void* self) {
    auto& callback = *static_cast<Callback*>(self);
    auto* const* out = static_cast<float* const*>(output);
    callback.rendering.store(true);
    if (callback.stopping.load()) {
      callback.rendering.store(false);
      for (int channel = 0; channel < callback.outputChannels; ++channel)
        std::fill(out[channel], out[channel] + frames, 0.0f);
      return paContinue;
    }
    if (flags & (paOutputUnderflow | paPrimingOutput)) callback.xruns.fetch_add(1, std::memory_order_relaxed);
    callback.lastFrames.store(static_cast<int>(frames), std::memory_order_relaxed);
    // The callback comes at its period's start.
    setRenderClock({steadyMicros(), callback.rate, static_cast<int>(frames)});
    for (unsigned long done = 0; done < frames;) {
      int count = static_cast<int>(std::min(frames - done, kChunkFrames));
      float* stereo = callback.stereo.data();
      callback.render(stereo, count);
      for (int side = 0; side < 2; ++side)
        for (int i = 0; i < count; ++i) out[side][done + i] = stereo[2 * i + side];
      done += count;
      advanceRenderClock(count);
    }
    callback.rendering.store(false);
    return paContinue;
  }

  std::unique_ptr<Callback> owned_;  // none once let go of
  Callback* callback_;
  double minBufferMs_;
  bool running_ = false;
  bool letGo_ = false;
};

}  // namespace

PortAudioBackend::PortAudioBackend() = default;

PortAudioBackend::~PortAudioBackend() = default;

const std::shared_ptr<PortAudioBackend::Session>& PortAudioBackend::session() const {
  std::call_once(sessionMade_, [this] { session_ = std::make_shared<Session>(); });
  return session_;
}

bool PortAudioBackend::ok() const { return session()->initError == paNoError; }

std::vector<std::string> PortAudioBackend::deviceNames(DeviceRole role) {
  std::vector<std::string> names;
  if (!ok()) return names;
  for (PaDeviceIndex device : devicesFor(role)) names.emplace_back(Pa_GetDeviceInfo(device)->name);
  return names;
}

std::unique_ptr<AudioDevice> PortAudioBackend::open(const DeviceRequest& request, RenderBlock render, InputBlock,
                                                    std::string& error) {
  if (!ok()) {
    error = errorText(session()->initError);
    return nullptr;
  }
  if (!render) {
    error = "no render callback";
    return nullptr;
  }
  std::vector<PaDeviceIndex> devices = devicesFor(request.role);
  if (request.device < 0 || request.device >= static_cast<int>(devices.size())) {
    error = "no audio device " + std::to_string(request.device);
    return nullptr;
  }
  const PaDeviceIndex device = devices[request.device];
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  PaStreamParameters out{};
  out.device = device;
  out.channelCount = 2;
  out.sampleFormat = paFloat32 | paNonInterleaved;
  out.suggestedLatency = request.bufferMs <= 0 ? info->defaultLowOutputLatency : request.bufferMs / 1000.0;
  auto opened = std::make_unique<PortAudioDevice>(session(), std::move(render), out.channelCount,
                                                  info->defaultLowOutputLatency * 1000);
  PaError result = opened->openStream(out, info->defaultSampleRate, paFramesPerBufferUnspecified);
  if (result != paNoError) {
    error = errorText(result);
    return nullptr;
  }
  return opened;
}

}  // namespace platform::sound

#include "platform/sound/portaudio_device.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sound/render_clock.h"
#include "platform/thread/call_within.h"
#include "platform/thread/keep_forever.h"

namespace platform::sound {

namespace {
constexpr int kChannels = 2;
// Renders longer than this arrive in pieces, so the interleaved buffer is
// allocated once.
constexpr unsigned long kChunkFrames = 4096;
// A render longer than this many periods, or than the floor, has hung.
constexpr int kPatiencePeriods = 8;
constexpr auto kPatienceFloor = std::chrono::milliseconds(250);
}  // namespace

Problem portAudioProblem(PaError error, const char* otherwise) {
  switch (error) {
    case paDeviceUnavailable:
      return problem("the sound card is busy: another program is using it");
    case paInvalidSampleRate:
      return problem("the sound card refuses the sample rate");
    case paInsufficientMemory:
      return problem("the computer is out of memory");
    default:
      return problem(otherwise);
  }
}

// What the callback reaches: let go of for good with its stream when a
// render does not return or the stream does not stop or close.
struct PortAudioDevice::Stream {
  std::shared_ptr<const void> session;
  RenderBlock render;
  std::vector<float> stereo = std::vector<float>(kChannels * kChunkFrames);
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

PortAudioDevice::PortAudioDevice(std::shared_ptr<const void> session, RenderBlock render, std::string name,
                                 double minBufferMs, StreamCalls calls)
    : owned_(std::make_unique<Stream>()),
      stream_(owned_.get()),
      calls_(calls),
      name_(std::move(name)),
      minBufferMs_(minBufferMs) {
  stream_->session = std::move(session);
  stream_->render = std::move(render);
}

PortAudioDevice::~PortAudioDevice() {
  if (stop() && stream_->stream && !callStream(calls_.close)) letGo();
}

PaError PortAudioDevice::open(PaDeviceIndex device, PaTime latency, double rate) {
  PaStreamParameters out{};
  out.device = device;
  out.channelCount = kChannels;
  out.sampleFormat = paFloat32 | paNonInterleaved;
  out.suggestedLatency = latency;
  Stream& stream = *stream_;
  PaError result =
      calls_.open(&stream.stream, nullptr, &out, rate, paFramesPerBufferUnspecified, paNoFlag, &process, &stream);
  if (result != paNoError) {
    stream.stream = nullptr;
    return result;
  }
  stream.rate = calls_.info(stream.stream)->sampleRate;
  return result;
}

double PortAudioDevice::sampleRate() const { return stream_->rate; }

int PortAudioDevice::blockFrames() const { return stream_->lastFrames.load(std::memory_order_relaxed); }

double PortAudioDevice::latencyMs() const { return calls_.info(stream_->stream)->outputLatency * 1000; }

int PortAudioDevice::xruns() const { return stream_->xruns.load(std::memory_order_relaxed); }

bool PortAudioDevice::start(Problem& error) {
  if (running_) return true;
  if (letGo_) {
    error = problem("the audio device stopped answering and is no longer used");
    return false;
  }
  stream_->xruns.store(0, std::memory_order_relaxed);
  stream_->stopping.store(false);
  if (PaError result = calls_.start(stream_->stream); result != paNoError) {
    error = portAudioProblem(result, "the sound card refused to start");
    return false;
  }
  running_ = true;
  return true;
}

bool PortAudioDevice::stop() {
  if (letGo_) return false;
  if (!running_) return true;
  running_ = false;
  // The stream's stop waits for the block under way: only for one that
  // renders nothing more, and for a render that returns in time.
  Stream& stream = *stream_;
  stream.stopping.store(true);
  const auto giveUp = std::chrono::steady_clock::now() + renderPatience();
  while (stream.rendering.load() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!stream.rendering.load() && callStream(calls_.stop)) return true;
  letGo();
  return false;
}

bool PortAudioDevice::callStream(decltype(&Pa_StopStream) call) const {
  return callWithin(kStreamPatience, [call, stream = stream_->stream] { call(stream); });
}

void PortAudioDevice::letGo() {
  letGo_ = true;
  keepForever(std::move(owned_));
}

std::chrono::milliseconds PortAudioDevice::renderPatience() const {
  const double periodMs = 1000.0 * blockFrames() / std::max(sampleRate(), 1.0);
  return std::max(kPatienceFloor, std::chrono::milliseconds(static_cast<long>(kPatiencePeriods * periodMs)));
}

// The device's real-time thread: no allocation, lock or wait.
int PortAudioDevice::process(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                             PaStreamCallbackFlags flags, void* self) {
  auto& stream = *static_cast<Stream*>(self);
  auto* const* out = static_cast<float* const*>(output);
  stream.rendering.store(true);
  if (stream.stopping.load()) {
    stream.rendering.store(false);
    for (int channel = 0; channel < kChannels; ++channel) std::fill(out[channel], out[channel] + frames, 0.0f);
    return paContinue;
  }
  if (flags & (paOutputUnderflow | paPrimingOutput)) stream.xruns.fetch_add(1, std::memory_order_relaxed);
  stream.lastFrames.store(static_cast<int>(frames), std::memory_order_relaxed);
  // The callback comes at its period's start, and has the period to fill it.
  const MicroTime now = steadyMicros();
  setRenderClock({now, stream.rate, static_cast<int>(frames), 0, nullptr,
                  now + std::llround(static_cast<double>(frames) * 1e6 / stream.rate)});
  for (unsigned long done = 0; done < frames;) {
    int count = static_cast<int>(std::min(frames - done, kChunkFrames));
    float* stereo = stream.stereo.data();
    stream.render(stereo, count);
    for (int side = 0; side < kChannels; ++side)
      for (int i = 0; i < count; ++i) out[side][done + i] = stereo[2 * i + side];
    done += count;
    advanceRenderClock(count);
  }
  stream.rendering.store(false);
  return paContinue;
}

}  // namespace platform::sound

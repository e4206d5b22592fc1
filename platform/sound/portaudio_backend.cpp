#include "platform/sound/portaudio_backend.h"

#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/clock/cycle_moment.h"
#include "platform/jack/cycle_anchor.h"
#include "platform/jack/server_stop.h"
#include "platform/sound/render_clock.h"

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

// Once the JACK server PortAudio joined has stopped, PortAudio's JACK host
// waits ten minutes for it in a stream's stop and asserts in a close or a
// terminate: what PortAudio holds then stays as it is until the process
// ends, and it never joins another server (it joins one only when it first
// initialises).
std::atomic<bool> jackHostStopped{false};

}  // namespace

// PortAudio as long as a backend or a device needs it.
struct PortAudioBackend::Session {
  Session() {
    // PortAudio keeps the pointer and reads it when it joins the server.
    PaJack_SetClientName("Sorvalinte");
    initError = Pa_Initialize();
    if (initError == paNoError && Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0 && !jackHostStopped.load()) watchJack();
  }
  ~Session() {
    if (jackHostStopped.load()) return;
    if (initError == paNoError) Pa_Terminate();
    if (watch) jack_client_close(watch);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // PortAudio tells nothing of its server's stop: a client of our own, with
  // no port, hears of it. (Once it has, libjack frees the client itself.)
  void watchJack() {
    watch = jack_client_open("Sorvalinte-watch", JackNoStartServer, nullptr);
    if (watch)
      jack::watchServerStop(watch, jackHostStopped);
    else
      jackHostStopped.store(true);  // gone already
  }

  PaError initError;
  jack_client_t* watch = nullptr;
};

namespace {

std::vector<PaDeviceIndex> devicesFor(DeviceRole role) {
  std::vector<PaDeviceIndex> devices;
  if (role == DeviceRole::systemDefault) {
    if (PaDeviceIndex device = Pa_GetDefaultOutputDevice(); device != paNoDevice) devices.push_back(device);
    return devices;
  }
  PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
  const PaHostApiInfo* info = jack >= 0 ? Pa_GetHostApiInfo(jack) : nullptr;
  for (int i = 0; info && i < info->deviceCount; ++i) devices.push_back(Pa_HostApiDeviceIndexToDeviceIndex(jack, i));
  return devices;
}

// A render longer than this many periods, or than the floor, has hung.
constexpr int kPatiencePeriods = 8;
constexpr auto kPatienceFloor = std::chrono::milliseconds(250);

// What the callback reaches, apart from PortAudio's own: let go of for good
// with its stream when a render does not return.
struct Callback {
  std::shared_ptr<PortAudioBackend::Session> session;
  bool onJack = false;
  RenderBlock render;
  InputBlock input;
  std::vector<int> inputs;
  int firstOutput = 0;
  int outputChannels = 0;
  std::vector<float> stereo = std::vector<float>(2 * kChunkFrames);
  PaStream* stream = nullptr;
  double rate = 0;
  std::atomic<int> xruns{0};
  std::atomic<int> lastFrames{0};
  std::optional<CycleMoment> cycleMoment;  // on JACK
  // A stop raises `stopping`, then waits for `rendering` to drop; a block
  // raises `rendering`, then gives silence if `stopping` is up. Both store
  // before they load, so that at least one of them sees the other.
  std::atomic<bool> stopping{false};
  std::atomic<bool> rendering{false};
};

// Kept reachable, so that a leak check does not count them, and never freed.
void keepForever(std::unique_ptr<Callback> callback) {
  static std::mutex keptMutex;
  static auto* kept = new std::vector<std::unique_ptr<Callback>>();
  std::lock_guard lock(keptMutex);
  kept->push_back(std::move(callback));
}

class PortAudioDevice final : public AudioDevice {
 public:
  PortAudioDevice(std::shared_ptr<PortAudioBackend::Session> session, bool onJack, RenderBlock render, InputBlock input,
                  std::vector<int> inputs, int firstOutput, int outputChannels, double minBufferMs)
      : owned_(std::make_unique<Callback>()), callback_(owned_.get()), minBufferMs_(minBufferMs) {
    callback_->session = std::move(session);
    callback_->onJack = onJack;
    callback_->render = std::move(render);
    callback_->input = std::move(input);
    callback_->inputs = std::move(inputs);
    callback_->firstOutput = firstOutput;
    callback_->outputChannels = outputChannels;
  }

  ~PortAudioDevice() override {
    // A stream of a stopped server stays open: closing it asserts. One let
    // go of stays as it is.
    if (stop() && callback_->stream && !serverStopped()) Pa_CloseStream(callback_->stream);
  }

  PaError openStream(const PaStreamParameters* in, const PaStreamParameters& out, double rate,
                     unsigned long framesPerBuffer) {
    Callback& callback = *callback_;
    PaError result = Pa_OpenStream(&callback.stream, in, &out, rate, framesPerBuffer, paNoFlag,
                                   &PortAudioDevice::process, &callback);
    if (result != paNoError) {
      callback.stream = nullptr;
      return result;
    }
    callback.rate = Pa_GetStreamInfo(callback.stream)->sampleRate;
    if (callback.onJack) callback.cycleMoment.emplace(callback.rate);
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
    // No callback comes from a stopped server, which the stop would wait
    // for in vain.
    if (serverStopped()) {
      running_ = false;
      return true;
    }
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
      // PortAudio's JACK client runs its streams on the thread that is stuck
      // here: what it opens or starts from now on would wait for that
      // thread, as for a server that has stopped.
      if (callback.onJack) jackHostStopped.store(true);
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
  static int process(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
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
    auto* const* in = static_cast<const float* const*>(input);
    setRenderClock({firstFrameMoment(callback, frames), callback.rate, static_cast<int>(frames)});
    for (unsigned long done = 0; done < frames;) {
      int count = static_cast<int>(std::min(frames - done, kChunkFrames));
      for (int channel : callback.inputs) callback.input(channel, in[channel] + done, count);
      float* stereo = callback.stereo.data();
      callback.render(stereo, count);
      for (int channel = 0; channel < callback.outputChannels; ++channel) {
        float* samples = out[channel] + done;
        int side = channel - callback.firstOutput;
        if (side < 0) {
          std::fill(samples, samples + count, 0.0f);
          continue;
        }
        for (int i = 0; i < count; ++i) samples[i] = stereo[2 * i + side];
      }
      done += count;
      advanceRenderClock(count);
    }
    callback.rendering.store(false);
    return paContinue;
  }

  // The moment of the block's first frame. Elsewhere the callback comes at
  // its period's start; on JACK, as late after it as its thread took to wake.
  // There the server's frame counter, the MIDI ports' too, places the block:
  // called once a cycle, the stream's frames are the cycle's, and an xrun
  // skips as many frames as it lasts. Our JACK MIDI client's placement of
  // the cycle, when it runs, is the one its inputs were stamped by.
  static MicroTime firstFrameMoment(Callback& callback, unsigned long frames) {
    const MicroTime woke = steadyMicros();
    jack_client_t* watch = callback.session->watch;
    if (!callback.cycleMoment || !watch || jackHostStopped.load(std::memory_order_relaxed)) return woke;
    return jack::placeAudioCycle(jack::sharedCycleAnchor(), *callback.cycleMoment, jack_last_frame_time(watch), woke,
                                 callback.rate, static_cast<jack_nframes_t>(frames));
  }

  // Whether the JACK server of this stream has stopped. PortAudio, which
  // ends the activity of the streams of a server that stops (the callback
  // never ends it), may know before the watch.
  bool serverStopped() const {
    if (!callback_->onJack) return false;
    if (running_ && Pa_IsStreamActive(callback_->stream) == 0) jackHostStopped.store(true);
    return jackHostStopped.load();
  }

  std::unique_ptr<Callback> owned_;  // none once let go of
  Callback* callback_;
  double minBufferMs_;
  bool running_ = false;
  bool letGo_ = false;
};

}  // namespace

PortAudioBackend::PortAudioBackend() : session_(std::make_shared<Session>()) {}

PortAudioBackend::~PortAudioBackend() = default;

bool PortAudioBackend::ok() const { return session_->initError == paNoError; }

std::vector<std::string> PortAudioBackend::deviceNames(DeviceRole role) {
  std::vector<std::string> names;
  if (!ok()) return names;
  for (PaDeviceIndex device : devicesFor(role)) names.emplace_back(Pa_GetDeviceInfo(device)->name);
  return names;
}

std::unique_ptr<AudioDevice> PortAudioBackend::open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                                    std::string& error) {
  if (!ok()) {
    error = errorText(session_->initError);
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
  const bool lowLatency = request.role == DeviceRole::lowLatency;
  const bool onJack = info->hostApi == Pa_HostApiTypeIdToHostApiIndex(paJACK);
  if (onJack && jackHostStopped.load()) {
    error = "the JACK server has stopped; the program joins a new one when it starts again";
    return nullptr;
  }

  std::vector<int> inputs;
  if (lowLatency && input) inputs = request.inputChannels;
  std::sort(inputs.begin(), inputs.end());
  inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
  const int firstOutput = lowLatency ? request.firstOutputChannel : 0;
  if (firstOutput < 0 || (!inputs.empty() && inputs.front() < 0)) {
    error = "negative channel number";
    return nullptr;
  }

  PaStreamParameters out{};
  out.device = device;
  out.channelCount = firstOutput + 2;
  out.sampleFormat = paFloat32 | paNonInterleaved;
  out.suggestedLatency =
      lowLatency || request.bufferMs <= 0 ? info->defaultLowOutputLatency : request.bufferMs / 1000.0;
  PaStreamParameters in{};
  in.device = device;
  in.channelCount = inputs.empty() ? 0 : inputs.back() + 1;
  in.sampleFormat = paFloat32 | paNonInterleaved;
  in.suggestedLatency = info->defaultLowInputLatency;

  auto opened =
      std::make_unique<PortAudioDevice>(session_, onJack, std::move(render), std::move(input), std::move(inputs),
                                        firstOutput, out.channelCount, info->defaultLowOutputLatency * 1000);
  // A JACK server's rate and period are its own; PortAudio follows them.
  PaError result =
      opened->openStream(in.channelCount ? &in : nullptr, out, info->defaultSampleRate, paFramesPerBufferUnspecified);
  if (result != paNoError) {
    error = errorText(result);
    return nullptr;
  }
  return opened;
}

}  // namespace platform::sound

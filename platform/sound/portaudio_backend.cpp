#include "platform/sound/portaudio_backend.h"

#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <optional>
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

class PortAudioDevice final : public AudioDevice {
 public:
  PortAudioDevice(std::shared_ptr<PortAudioBackend::Session> session, bool onJack, RenderBlock render, InputBlock input,
                  std::vector<int> inputs, int firstOutput, int outputChannels, double minBufferMs)
      : session_(std::move(session)),
        onJack_(onJack),
        render_(std::move(render)),
        input_(std::move(input)),
        inputs_(std::move(inputs)),
        firstOutput_(firstOutput),
        outputChannels_(outputChannels),
        minBufferMs_(minBufferMs),
        stereo_(2 * kChunkFrames) {}

  ~PortAudioDevice() override {
    stop();
    // A stream of a stopped server stays open: closing it asserts.
    if (stream_ && !serverStopped()) Pa_CloseStream(stream_);
  }

  PaError openStream(const PaStreamParameters* in, const PaStreamParameters& out, double rate,
                     unsigned long framesPerBuffer) {
    PaError result =
        Pa_OpenStream(&stream_, in, &out, rate, framesPerBuffer, paNoFlag, &PortAudioDevice::process, this);
    if (result != paNoError)
      stream_ = nullptr;
    else if (onJack_)
      cycleMoment_.emplace(sampleRate());
    return result;
  }

  double sampleRate() const override { return Pa_GetStreamInfo(stream_)->sampleRate; }
  int blockFrames() const override { return lastFrames_.load(std::memory_order_relaxed); }
  double latencyMs() const override { return Pa_GetStreamInfo(stream_)->outputLatency * 1000; }
  double minBufferMs() const override { return minBufferMs_; }
  int xruns() const override { return xruns_.load(std::memory_order_relaxed); }

  bool start(std::string& error) override {
    if (running_) return true;
    xruns_.store(0, std::memory_order_relaxed);
    if (PaError result = Pa_StartStream(stream_); result != paNoError) {
      error = errorText(result);
      return false;
    }
    running_ = true;
    return true;
  }

  void stop() override {
    if (!running_) return;
    // No callback comes from a stopped server, which the stop would wait
    // for in vain.
    if (!serverStopped()) Pa_StopStream(stream_);
    running_ = false;
  }

 private:
  // The device's real-time thread: no allocation, lock or wait.
  static int process(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags flags, void* self) {
    auto& device = *static_cast<PortAudioDevice*>(self);
    if (flags & (paOutputUnderflow | paPrimingOutput)) device.xruns_.fetch_add(1, std::memory_order_relaxed);
    device.lastFrames_.store(static_cast<int>(frames), std::memory_order_relaxed);
    auto* const* in = static_cast<const float* const*>(input);
    auto* const* out = static_cast<float* const*>(output);
    setRenderClock({device.firstFrameMoment(frames), device.sampleRate(), static_cast<int>(frames)});
    for (unsigned long done = 0; done < frames;) {
      int count = static_cast<int>(std::min(frames - done, kChunkFrames));
      for (int channel : device.inputs_) device.input_(channel, in[channel] + done, count);
      float* stereo = device.stereo_.data();
      device.render_(stereo, count);
      for (int channel = 0; channel < device.outputChannels_; ++channel) {
        float* samples = out[channel] + done;
        int side = channel - device.firstOutput_;
        if (side < 0) {
          std::fill(samples, samples + count, 0.0f);
          continue;
        }
        for (int i = 0; i < count; ++i) samples[i] = stereo[2 * i + side];
      }
      done += count;
      advanceRenderClock(count);
    }
    return paContinue;
  }

  // The moment of the block's first frame. Elsewhere the callback comes at
  // its period's start; on JACK, as late after it as its thread took to wake.
  // There the server's frame counter, the MIDI ports' too, places the block:
  // called once a cycle, the stream's frames are the cycle's, and an xrun
  // skips as many frames as it lasts. Our JACK MIDI client's placement of
  // the cycle, when it runs, is the one its inputs were stamped by.
  MicroTime firstFrameMoment(unsigned long frames) {
    const MicroTime woke = steadyMicros();
    jack_client_t* watch = session_->watch;
    if (!cycleMoment_ || !watch || jackHostStopped.load(std::memory_order_relaxed)) return woke;
    return jack::placeAudioCycle(jack::sharedCycleAnchor(), *cycleMoment_, jack_last_frame_time(watch), woke,
                                 sampleRate(), static_cast<jack_nframes_t>(frames));
  }

  // Whether the JACK server of this stream has stopped. PortAudio, which
  // ends the activity of the streams of a server that stops (the callback
  // never ends it), may know before the watch.
  bool serverStopped() const {
    if (!onJack_) return false;
    if (running_ && Pa_IsStreamActive(stream_) == 0) jackHostStopped.store(true);
    return jackHostStopped.load();
  }

  std::shared_ptr<PortAudioBackend::Session> session_;
  bool onJack_;
  RenderBlock render_;
  InputBlock input_;
  std::vector<int> inputs_;
  int firstOutput_;
  int outputChannels_;
  double minBufferMs_;
  std::vector<float> stereo_;
  PaStream* stream_ = nullptr;
  bool running_ = false;
  std::atomic<int> xruns_{0};
  std::atomic<int> lastFrames_{0};
  std::optional<CycleMoment> cycleMoment_;  // on JACK; the callback's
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

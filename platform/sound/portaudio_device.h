#pragma once
// One stereo PortAudio output stream as an audio device. A stop or a close
// that the stream does not finish in time is left to a thread of its own:
// the device is let go of, and the stream's callback data, with the
// PortAudio session it needs, is kept for good, so that no teardown of
// PortAudio ever reaches that stream.

#include <portaudio.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/sound/audio_device.h"

namespace platform::sound {

// Why PortAudio's `error` failed, in words a user can act on; `otherwise`
// for an error they cannot.
Problem portAudioProblem(PaError error, const char* otherwise);

// The stream calls the device makes: PortAudio's own, or a test's.
struct StreamCalls {
  decltype(&Pa_OpenStream) open = &Pa_OpenStream;
  decltype(&Pa_StartStream) start = &Pa_StartStream;
  decltype(&Pa_StopStream) stop = &Pa_StopStream;
  decltype(&Pa_CloseStream) close = &Pa_CloseStream;
  decltype(&Pa_GetStreamInfo) info = &Pa_GetStreamInfo;
};

class PortAudioDevice final : public AudioDevice {
 public:
  // `session` is what the stream needs alive, held as long as it may run;
  // `name` is the device's outputName().
  PortAudioDevice(std::shared_ptr<const void> session, RenderBlock render, std::string name, double minBufferMs,
                  StreamCalls calls = {});
  // Stops, then closes the stream; one let go of stays as it is.
  ~PortAudioDevice() override;
  PortAudioDevice(const PortAudioDevice&) = delete;
  PortAudioDevice& operator=(const PortAudioDevice&) = delete;

  // Opens the stream on `device` with the latency asked for, in float.
  PaError open(PaDeviceIndex device, PaTime latency, double rate);

  double sampleRate() const override;
  // The length of the last block the stream asked for, 0 before the first.
  int blockFrames() const override;
  double latencyMs() const override;
  double minBufferMs() const override { return minBufferMs_; }
  std::string outputName() const override { return name_; }
  bool periodIsTheServers() const override { return false; }
  bool start(Problem& error) override;
  bool stop() override;
  int xruns() const override;

  // How long a stream's stop, or its close, is waited for.
  static constexpr std::chrono::milliseconds kStreamPatience{1000};

 private:
  struct Stream;

  std::chrono::milliseconds renderPatience() const;
  // Calls `call` on the stream; false when it has not returned within
  // kStreamPatience, and is left to go on.
  bool callStream(decltype(&Pa_StopStream) call) const;
  // For good: the stream and what its callback reaches are never freed.
  void letGo();
  static int process(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags flags, void* self);

  std::unique_ptr<Stream> owned_;  // none once let go of
  Stream* stream_;
  const StreamCalls calls_;
  const std::string name_;
  const double minBufferMs_;
  bool running_ = false;
  bool letGo_ = false;
};

}  // namespace platform::sound

#pragma once
// The sound card as the audio engine sees it: output devices listed by
// name for two roles, opened at the device's own rate, with a render
// callback for the stereo output and an input callback for each input
// channel of the low-latency role.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/problem.h"

namespace platform::sound {

enum class DeviceRole {
  lowLatency,     // named devices with numbered channels (a JACK server)
  systemDefault,  // the system's default output
};

struct DeviceRequest {
  DeviceRole role = DeviceRole::systemDefault;
  int device = 0;                  // low latency: index among deviceNames(lowLatency)
  int firstOutputChannel = 0;      // low latency: the left channel of the stereo pair
  int bufferMs = 0;                // default device: buffer length, 0 for the device's own
  std::vector<int> inputChannels;  // low latency: the input channels to deliver
};

// Device thread; never block, allocate or wait for a lock.
using RenderBlock = std::function<void(float* stereo, int frames)>;
using InputBlock = std::function<void(int channel, const float* samples, int frames)>;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;  // stops first, as stop() does
  virtual double sampleRate() const = 0;
  virtual int blockFrames() const = 0;
  // The output's latency and the shortest buffer the device takes.
  virtual double latencyMs() const = 0;
  virtual double minBufferMs() const = 0;
  // What the output plays into, as its user knows it: the sound system,
  // then the device or the ports in brackets.
  virtual std::string outputName() const = 0;
  // True when the output plays at a sound server's period, which no buffer
  // asked of the device changes.
  virtual bool periodIsTheServers() const = 0;
  // False with `error` set when the stream cannot start.
  virtual bool start(Problem& error) = 0;
  // True once no callback runs any more; harmless when stopped. A render
  // that has not returned within a few periods, or a stream that does not
  // stop within a bound, is let go of instead, with the device: false, and
  // that render may still go on one day, so the callbacks and whatever they
  // reach must then never be freed. The destructor's close is bounded too.
  virtual bool stop() = 0;
  // Blocks the device had to play without a render in time, since start.
  virtual int xruns() const = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::vector<std::string> deviceNames(DeviceRole role) = 0;
  // Null with `error` set when the device cannot be opened.
  virtual std::unique_ptr<AudioDevice> open(const DeviceRequest& request, RenderBlock render, InputBlock input,
                                            Problem& error) = 0;
};

// The backend every open goes through; null, no device at all.
void installAudioBackend(std::unique_ptr<AudioBackend> backend);
AudioBackend* audioBackend();

}  // namespace platform::sound

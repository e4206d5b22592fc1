#include "platform/sound/portaudio_backend.h"

#include <jack/jack.h>
#include <pa_jack.h>
#include <portaudio.h>

#include <memory>
#include <mutex>
#include <utility>

#include "platform/sound/portaudio_device.h"

namespace platform::sound {

namespace {

// PortAudio's JACK host would join a running server as a second client
// beside the program's own, and its teardown asserts once that server has
// gone. A name as long as JACK's limit, which counts the final null, is
// one every JACK library refuses and PortAudio lets through: its JACK host
// then finds no server.
void keepJackHostOut() {
  static const std::string name = [] {
    std::string text = "sorvalinte-keeps-portaudio-jack-host-out";
    text.resize(static_cast<std::size_t>(jack_client_name_size()), '-');
    return text;
  }();
  PaJack_SetClientName(name.c_str());
}

}  // namespace

// PortAudio as long as a backend or a device needs it.
struct PortAudioBackend::Session {
  Session() : initError((keepJackHostOut(), Pa_Initialize())) {}
  ~Session() {
    if (initError == paNoError) Pa_Terminate();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  PaError initError;
};

namespace {

// The ALSA host's default output: no other host's device is ever taken.
std::vector<PaDeviceIndex> devicesFor(DeviceRole role) {
  std::vector<PaDeviceIndex> devices;
  const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
  if (role != DeviceRole::systemDefault || alsa < 0) return devices;
  if (PaDeviceIndex device = Pa_GetHostApiInfo(alsa)->defaultOutputDevice; device != paNoDevice)
    devices.push_back(device);
  return devices;
}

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
                                                    Problem& error) {
  if (!ok()) {
    error = portAudioProblem(session()->initError, "the ALSA sound system cannot start");
    return nullptr;
  }
  if (!render) {
    error = problem("the audio device was given nothing to play");
    return nullptr;
  }
  std::vector<PaDeviceIndex> devices = devicesFor(request.role);
  if (request.device < 0 || request.device >= static_cast<int>(devices.size())) {
    error = problem("ALSA finds no sound card");
    return nullptr;
  }
  const PaDeviceIndex device = devices[request.device];
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  const PaTime latency = request.bufferMs <= 0 ? info->defaultLowOutputLatency : request.bufferMs / 1000.0;
  auto opened = std::make_unique<PortAudioDevice>(
      session(), std::move(render), "ALSA (" + std::string(info->name) + ")", info->defaultLowOutputLatency * 1000);
  if (PaError result = opened->open(device, latency, info->defaultSampleRate); result != paNoError) {
    error = portAudioProblem(result, "the sound card refused to open");
    return nullptr;
  }
  return opened;
}

}  // namespace platform::sound

#include "engine/audio/audio_output.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_inputs.h"
#include "engine/audio/audio_instrument.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/synth_port.h"
#include "engine/audio/vst_slots.h"
#include "engine/problem_text.h"

namespace sound = platform::sound;

namespace {
// The default device's update period, which its automatic buffer adds to
// the device's shortest one.
constexpr int kUpdatePeriodMs = 10;

wxString translated(const char* text) { return wxGetTranslation(text); }

const char* latencyWord(int bufferMs) {
  if (bufferMs < 36) return "correcte";
  if (bufferMs < 50) return "forte";
  return "trop forte";
}

// Device thread; never blocks.
void renderOutput(float* stereo, int frames) { audioOutput().outputMixer->render(stereo, frames); }

// Device thread; never blocks.
void feedInput(int channel, const float* samples, int frames) {
  const AudioOutput& audio = audioOutput();
  if (channel < 0 || channel >= kAudioInputs) return;
  for (int i = 0; i < audio.asioInputFeedCounts[channel]; ++i) audio.asioInputFeeds[channel][i]->push(samples, frames);
}

// The default device's buffer: the document's, or the device's shortest
// plus the update period and a margin.
int defaultBufferMs(int delayMs, const sound::AudioDevice& device) {
  return delayMs > 0 ? delayMs : kUpdatePeriodMs + static_cast<int>(device.minBufferMs()) + 10;
}

bool openDevice(AudioOutput& audio, int delayMs, int driver, int outputChannel, bool withInputs,
                const AudioInputRows& inputs) {
  sound::AudioBackend* backend = sound::audioBackend();
  sound::DeviceRequest request;
  platform::Problem error = platform::problem("no sound system is available");
  if (driver >= 0) {
    request.role = sound::DeviceRole::lowLatency;
    request.device = driver;
    request.firstOutputChannel = outputChannel;
    if (withInputs) request.inputChannels = usedInputChannels(inputs);
    if (backend) audio.device = backend->open(request, renderOutput, feedInput, error);
    if (!audio.device)
      wxLogError(translated("Bass Asio : Echec Initialisation du port %d (err %s)"), driver, problemText(error));
    return audio.device != nullptr;
  }
  // The automatic buffer needs the device's shortest one: opened once to
  // learn it, then with the buffer it gives.
  if (backend) audio.device = backend->open(request, renderOutput, feedInput, error);
  if (audio.device) {
    request.bufferMs = defaultBufferMs(delayMs, *audio.device);
    audio.device.reset();
    audio.device = backend->open(request, renderOutput, feedInput, error);
    if (!audio.device)
      wxLogError(translated("Non asio bass audio port set buffer=%d error (err %s)"), request.bufferMs,
                 problemText(error));
    return audio.device != nullptr;
  }
  wxLogError(translated("Port audio non Asio Bass init (err %s)"), problemText(error));
  return false;
}

void reportDefaultDevice(const sound::AudioDevice& device, int delayMs) {
  wxLogVerbose("Port audio non Asio Bass minbuf=%ld ms", static_cast<long>(device.minBufferMs()));
  wxLogVerbose("Port audio non Asio Bass latency=%ld ms", static_cast<long>(device.latencyMs()));
  int buffer = defaultBufferMs(delayMs, device);
  wxLogVerbose(translated("Port audio non Asio Bass ouvert. %0.2f ech/sec. Latence reelle %s de %d ms."),
               device.sampleRate(), translated(latencyWord(buffer)), buffer);
  wxLogVerbose(translated("Port audio non Asio Bass joue par %s"), wxString::FromUTF8(device.outputName()));
}

void reportLowLatencyDevice(const sound::AudioDevice& device, int driver, int outputChannel) {
  wxLogVerbose("Bass Asio : minbuf=%d ms", static_cast<int>(device.minBufferMs()));
  wxLogVerbose("Bass Asio : latency=%d ms", static_cast<int>(device.latencyMs()));
  std::string name;
  getAsioDeviceName(driver, name);
  wxLogVerbose(translated("Bass Asio ouvert. Asio : %s canal %d/%d. %0.2f ech/sec. Latence reelle : %d ms."),
               wxString::FromUTF8(name), outputChannel, outputChannel + 1, device.sampleRate(),
               static_cast<int>(device.latencyMs()));
}
// The device let go of a render that did not return: the render may still
// go on one day, through the mixers and everything they hold, which are
// therefore kept for good. (A plug-in cannot hold it: its blocks are waited
// for within a bound.)
void letGoOfRender(AudioOutput& audio) {
  static auto* kept = new std::vector<std::unique_ptr<sound::Mixer>>();
  kept->push_back(std::move(audio.outputMixer));
  wxLogError("%s", translated("Le rendu audio ne rend plus la main : le peripherique audio a ete abandonne."));
}
}  // namespace

AudioOutput& audioOutput() {
  static AudioOutput output;
  return output;
}

bool initAudio(int delayMs, int driver, int outputChannel, bool audioInstrumentOn, const AudioInputRows& inputs,
               int inputVolume, int outputVolume) {
  AudioOutput& audio = audioOutput();
  closeAudio();
  audio.outputMixer = std::make_unique<sound::Mixer>();
  if (!openDevice(audio, delayMs, driver, outputChannel, audioInstrumentOn, inputs)) {
    audio.outputMixer.reset();
    return false;
  }
  audio.audioSampleRate = static_cast<float>(audio.device->sampleRate());
  // A low-latency device plays half again as loud at full volume, as its
  // channel gain always did.
  float gain = static_cast<float>(outputVolume) / 127.0f * (driver >= 0 ? 1.5f : 1.0f);
  audio.outputMixer->setMasterVolume(gain);
  if (audioInstrumentOn) openAudioInputs(audio, inputs, inputVolume);
  platform::Problem error;
  if (!audio.device->start(error)) {
    if (driver >= 0)
      wxLogError(translated("Bass Asio : can't start device %d (err %s)"), driver, problemText(error));
    else
      wxLogError(translated("Non asio bass audio port mixer play error (err %s)"), problemText(error));
    closeAudio();
    return false;
  }
  if (driver >= 0)
    reportLowLatencyDevice(*audio.device, driver, outputChannel);
  else
    reportDefaultDevice(*audio.device, delayMs);
  audio.asioInUse = driver >= 0;
  return true;
}

void closeAudio() {
  // A plug-in that went wrong since the last report is named before it goes.
  settleVstPlugins();
  // What plays into the mixer goes with it.
  closeSynthPort();
  closeAudioInstrument();
  closeVstPlugins();
  AudioOutput& audio = audioOutput();
  if (audio.device && !audio.device->stop()) letGoOfRender(audio);
  stopAudioRecording();
  audio.reverbEffect = audio.chorusEffect = 0;
  audio.inputMixer = nullptr;
  audio.outputMixer.reset();
  audio.device.reset();
  clearAudioInputs(audio);
  if (audio.asioInUse) wxLogVerbose(translated("Port Bass Asio ferme"));
  audio.asioInUse = false;
  audio.forDefaultDevice = false;
}

void resetAudioOutput() {
  closeAudio();
  audioOutput().effectPriorityCounter = 0;
}

std::string defaultAudioDeviceInUse() {
  const AudioOutput& audio = audioOutput();
  return audio.forDefaultDevice && audio.device ? audio.device->outputName() : std::string();
}

int getAsioDeviceName(int index, std::string& name) {
  name.clear();
  sound::AudioBackend* backend = sound::audioBackend();
  if (!backend) return 0;
  std::vector<std::string> names = backend->deviceNames(sound::DeviceRole::lowLatency);
  if (index >= 0 && index < static_cast<int>(names.size())) name = names[index].substr(0, 64);
  return static_cast<int>(names.size());
}

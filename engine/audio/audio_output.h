#pragma once
// The audio output: every built-in sound is mixed into one stereo output
// mixer played by a low-latency device (numbered channels, a JACK server)
// or by the system's default device; the live audio inputs are pushed into
// a second mixer that feeds the first.

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "platform/sound/audio_device.h"
#include "platform/sound/level_source.h"
#include "platform/sound/mixer.h"
#include "platform/sound/pitch_shift_source.h"
#include "platform/sound/push_source.h"

constexpr int kAudioInputs = 6;

struct AudioInput {
  platform::sound::PushSource* push = nullptr;         // held by the input mixer
  platform::sound::PitchShiftSource* tempo = nullptr;  // the re-pitched push stream, with a play channel
  platform::sound::LevelSource* level = nullptr;       // its level and pan, with a play channel
  int playChannel = -1;
  int referencePitch = 60;
  int referenceChannel = -1;
  int currentPitch = -1;
};

struct AudioOutput {
  std::unique_ptr<platform::sound::AudioDevice> device;
  std::unique_ptr<platform::sound::Mixer> outputMixer;  // audioOutputMixer
  platform::sound::Mixer* inputMixer = nullptr;         // audioInputMixer, held by the output mixer
  float audioSampleRate = 44100;
  bool asioInUse = false;
  bool forDefaultDevice = false;  // opened for a document that leaves the device to the configuration
  std::array<AudioInput, kAudioInputs> inputs;
  // The push streams each input channel of the device feeds; written only
  // while the device is stopped.
  std::array<std::array<platform::sound::PushSource*, kAudioInputs>, kAudioInputs> asioInputFeeds{};
  std::array<int, kAudioInputs> asioInputFeedCounts{};
  // Read by any sending thread.
  std::atomic<bool> audioInstrumentOpen{false};
  platform::sound::MixerHandle reverbEffect = 0;
  platform::sound::MixerHandle chorusEffect = 0;
  int effectPriorityCounter = 0;
};

// GUI thread, inside the engine lock (or at start-up and exit).
AudioOutput& audioOutput();

struct AudioInputRows {
  std::array<int, kAudioInputs> inputChannel;  // -1: the input is not used
  std::array<int, kAudioInputs> referencePitch;
  std::array<int, kAudioInputs> playChannel;
  std::array<int, kAudioInputs> referenceChannel;
};

// Opens the output: `driver` 0 or more is a low-latency device whose
// channels `outputChannel` and the next take the output, any negative
// value the default device with a buffer of `delayMs` (0 or less: its
// own). With `audioInstrumentOn`, the inputs in use are opened too. False,
// logged, when the output cannot run; an input that fails is logged and
// left out.
bool initAudio(int delayMs, int driver, int outputChannel, bool audioInstrumentOn, const AudioInputRows& inputs,
               int inputVolume, int outputVolume);
// Stops the device (no callback runs once it returns), ends the recording,
// frees the mixers and inputs. Harmless when closed.
void closeAudio();
// Closes the output and clears what a MIDI-layer start clears.
void resetAudioOutput();
// What the document's "(default)" device plays through now, as its user
// knows it; empty when the output was opened for a device the document
// names, or is closed. GUI thread, which alone opens and closes it.
std::string defaultAudioDeviceInUse();
// The number of low-latency devices; `name` gets device `index`'s name,
// empty when there is no such device.
int getAsioDeviceName(int index, std::string& name);

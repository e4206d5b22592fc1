/*
 * Puts one reverb and one chorus on the output mixer, holding the engine mutex through each call.
 * An apply gets its effect from effectOf, which creates it on first use and finds it again by its
 * handle afterwards, then hands it a full set of settings. A remove takes the effect off and
 * zeroes the handle, so a later apply builds a fresh one. The handles and the priority counter
 * live in audioOutput().
 */
#include "engine/audio/output_effects.h"

#include <wx/log.h>

#include <mutex>

#include "engine/audio/audio_output.h"
#include "engine/engine_locks.h"
#include "platform/sound/effects.h"

namespace sound = platform::sound;

namespace {
// The effect of `handle`, created first when there is none; null when there
// is no output to put it on (whose own failure was told) or when the output
// refuses it (logged).
template <typename Effect, typename Make>
Effect* effectOf(sound::MixerHandle& handle, Make make, const char* failure) {
  AudioOutput& audio = audioOutput();
  if (!audio.outputMixer) return nullptr;
  if (!handle) {
    handle = audio.outputMixer->addDsp(make(audio.audioSampleRate), audio.effectPriorityCounter++);
    // A refusal leaves the handle at 0, so the next apply tries to create the effect again.
    if (!handle) {
      wxLogError("%s", wxGetTranslation(failure));
      return nullptr;
    }
  }
  // The cast relies on each handle being used with one effect type: reverbEffect with Reverb,
  // chorusEffect with Chorus.
  return static_cast<Effect*>(audio.outputMixer->dsp(handle));
}

void removeEffect(sound::MixerHandle& handle, const char* failure) {
  AudioOutput& audio = audioOutput();
  if (handle && audio.outputMixer && !audio.outputMixer->removeDsp(handle)) wxLogError("%s", wxGetTranslation(failure));
  handle = 0;
}
}  // namespace

bool applyReverb(int inGain, int reverbMix, int reverbTime, int highFreqRatio) {
  std::lock_guard engine(engineMutex);
  auto* reverb = effectOf<sound::Reverb>(audioOutput().reverbEffect, sound::makeReverb,
                                         "FX Effect Reverb cannot be applied (error %d)");
  if (!reverb) return false;
  // The ratio arrives in thousandths, so 500 becomes 0.5; the other settings pass unscaled.
  reverb->setSettings({static_cast<float>(inGain), static_cast<float>(reverbMix), static_cast<float>(reverbTime),
                       static_cast<float>(highFreqRatio) / 1000.0f});
  return true;
}

void removeReverb() {
  std::lock_guard engine(engineMutex);
  removeEffect(audioOutput().reverbEffect, "FX Effect Reverb cannot be removed (error %d)");
}

bool applyChorus(int wetDryMix, int depth, int feedback, int frequency, int waveform, int delay, int phase) {
  std::lock_guard engine(engineMutex);
  auto* chorus = effectOf<sound::Chorus>(audioOutput().chorusEffect, sound::makeChorus,
                                         "FX Effect chorus cannot be applied (error %d)");
  if (!chorus) return false;
  chorus->setSettings({static_cast<float>(wetDryMix), static_cast<float>(depth), static_cast<float>(feedback),
                       static_cast<float>(frequency), waveform, static_cast<float>(delay), phase});
  return true;
}

void removeChorus() {
  std::lock_guard engine(engineMutex);
  removeEffect(audioOutput().chorusEffect, "FX Effect Chorus cannot be removed (error %d)");
}

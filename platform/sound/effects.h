#pragma once
// The two effects of the output: a reverb over a Freeverb-style network and
// a chorus. Their settings are those the hardware document stores; every
// value is clamped to its range. Settings may change from the control
// thread while the render thread processes: they take effect at the next
// block.

#include <memory>

#include "platform/sound/sound_source.h"

namespace platform::sound {

struct ReverbSettings {
  float inGainDb = 0;            // -96 to 0
  float reverbMixDb = 0;         // -96 to 0
  float reverbTimeMs = 1000;     // 0.001 to 3000
  float highFreqRatio = 0.001f;  // 0.001 to 0.999 (the document stores thousandths)
};

struct ChorusSettings {
  float wetDryMix = 50;    // percent of wet signal, 0 to 100
  float depth = 10;        // percent of the delay swept, 0 to 100
  float feedback = 25;     // percent, -99 to 99
  float frequency = 1.1f;  // Hz of the sweep, 0 to 10
  int waveform = 1;        // 0 triangle, 1 sine
  float delayMs = 16;      // 0 to 20
  int phase = 3;           // between the sides: 0 -180°, 1 -90°, 2 0°, 3 90°, 4 180°
};

class Reverb;
class Chorus;

std::unique_ptr<Reverb> makeReverb(double sampleRate);
std::unique_ptr<Chorus> makeChorus(double sampleRate);

class Reverb : public Dsp {
 public:
  virtual void setSettings(const ReverbSettings& settings) = 0;
};

class Chorus : public Dsp {
 public:
  virtual void setSettings(const ChorusSettings& settings) = 0;
};

}  // namespace platform::sound

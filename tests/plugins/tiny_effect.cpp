// A test effect: each channel of its input times twice its gain, so that
// the default gain of 0.5 passes the input as it is. Built once per
// TINY_CHANNELS, its inputs and outputs alike, and TINY_SYNTH, whether it
// calls itself a synthesiser.

#include "tests/plugins/tiny_plugin.h"

namespace {

namespace abi = platform::plugins::abi;

class TinyEffect final : public tiny::TinyPlugin {
 public:
  explicit TinyEffect(abi::HostCallback host)
      : TinyPlugin(host, {"Tiny effect",
                          abi::fourCharacters("SvFx"),
                          2,
                          TINY_SYNTH ? abi::kFlagIsSynth : 0,
                          TINY_CHANNELS,
                          TINY_CHANNELS,
                          {{"Gain", 0.5f}},
                          "Fx",
                          3}) {}

 private:
  // Render thread.
  void render(float** inputs, float** outputs, int frames) override {
    const float factor = 2 * value(0);
    for (int channel = 0; channel < TINY_CHANNELS; ++channel)
      for (int i = 0; i < frames; ++i) outputs[channel][i] = inputs[channel][i] * factor;
  }
};

abi::Effect* create(abi::HostCallback host) { return (new TinyEffect(host))->effect(); }

}  // namespace

#ifdef TINY_OLD_ENTRY_POINT
// Built a second time as a library of the older kind, whose entry point is
// named `main`: a name C++ keeps for programs, hence the assembler label.
TINY_EXPORT abi::Effect* oldEntryPoint(abi::HostCallback host) __asm__("main");
TINY_EXPORT abi::Effect* oldEntryPoint(abi::HostCallback host) { return create(host); }
#else
TINY_EXPORT abi::Effect* VSTPluginMain(abi::HostCallback host) { return create(host); }
#endif

#pragma once
// A stereo float mixer, itself a source (a mixer feeds another). Sources and
// DSP units are added, tuned and removed from one control thread while the
// render thread mixes: each change goes through a command ring that the
// render thread applies at the start of a block, and what it lets go comes
// back through a return ring to be destroyed on the control thread. The
// render thread never allocates, frees or waits for a lock.

#include <cstdint>
#include <memory>

#include "platform/sound/sound_source.h"

namespace platform::sound {

// A slot with a generation: 0 is none, and a removed or unknown handle is
// refused (false), never undefined behaviour.
using MixerHandle = std::uint32_t;

class Mixer final : public SoundSource {
 public:
  static constexpr int kMaxSources = 64;
  static constexpr int kMaxDsps = 16;
  static constexpr int kMaxBlockFrames = 8192;
  // The loudest sample that leaves the mixer or enters it from a source or
  // a DSP unit (+24 dBFS): room for any real mix, while a runaway plug-in
  // cannot blow up the effects after it, the recording or the device.
  static constexpr float kMaxSample = 16;

  Mixer();
  // Destroys every source and DSP unit it holds, those still on their way
  // in or out too. No render may run then: stop the device first.
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int channels() const override { return 2; }
  // Render thread: the sum of the sources, each through its gains, then the
  // DSP units from the highest priority down, then the master volume.
  // Blocks longer than kMaxBlockFrames are rendered in pieces. What each
  // source and each DSP unit gives, and the result, is mended: NaN and
  // infinities become silence, the rest is held within kMaxSample.
  void render(float* out, int frames) override;

  // Control thread, one at a time. A source starts at volume 1; a mono
  // source sits in the middle (0.5, 0.5) until its matrix is set, a stereo
  // one keeps its two sides. 0 when the mixer is full.
  MixerHandle addSource(std::unique_ptr<SoundSource> source);
  bool removeSource(MixerHandle handle);
  bool setVolume(MixerHandle handle, float volume);
  // A mono source's gains into the left and the right output.
  bool setMatrix(MixerHandle handle, float left, float right);
  // Higher priorities process the mix first.
  MixerHandle addDsp(std::unique_ptr<Dsp> dsp, int priority);
  bool removeDsp(MixerHandle handle);
  // The DSP unit of a live handle, to tune it; null for any other handle.
  Dsp* dsp(MixerHandle handle) const;
  void setMasterVolume(float volume);
  // Destroys what the render thread has let go; the control calls do it too.
  void collect();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::sound

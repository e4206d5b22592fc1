#pragma once
// A tracker module played from memory: the whole file is read when it
// opens, so the render thread never touches the disk.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/problem.h"
#include "platform/sound/sound_source.h"

namespace platform::sound {

class ModuleSource final : public SoundSource {
 public:
  // The largest file taken for a module: the biggest are a few tens of
  // MiB, and a file read whole must not take the memory or the minutes a
  // huge one would.
  static constexpr std::uintmax_t kMaxModuleBytes = std::uintmax_t{256} << 20;

  // Control thread: null with `error` set when the file cannot be read or
  // is no module.
  static std::unique_ptr<ModuleSource> open(const std::string& path, double sampleRate, Problem& error);
  ~ModuleSource() override;

  int channels() const override { return 2; }
  // Control thread, before the source plays: the module's own tempo scaled
  // so that it plays at `beatsPerMinute`. False with `error` set when the
  // module refuses it.
  bool setTempo(double beatsPerMinute, Problem& error);
  // Render thread: the module, then silence once it has ended.
  void render(float* out, int frames) override;

 private:
  struct State;
  explicit ModuleSource(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::sound

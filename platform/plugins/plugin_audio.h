#pragma once
// A plug-in in the mixer: an instrument as a source, an effect as a DSP
// unit. Each owns its plug-in; the mixer destroys it on the control thread.

#include <memory>

#include "platform/plugins/plugin.h"
#include "platform/sound/sound_source.h"

namespace platform::plugins {

class PluginSource final : public sound::SoundSource {
 public:
  explicit PluginSource(std::unique_ptr<Plugin> plugin) : plugin_(std::move(plugin)) {}
  int channels() const override { return 2; }
  // Render thread.
  void render(float* out, int frames) override { plugin_->process(out, frames); }

 private:
  std::unique_ptr<Plugin> plugin_;
};

class PluginDsp final : public sound::Dsp {
 public:
  explicit PluginDsp(std::unique_ptr<Plugin> plugin) : plugin_(std::move(plugin)) {}
  // Render thread.
  void process(float* stereo, int frames) override { plugin_->process(stereo, frames); }

 private:
  std::unique_ptr<Plugin> plugin_;
};

}  // namespace platform::plugins

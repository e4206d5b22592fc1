#include "platform/sound/module_source.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <ostream>
#include <vector>

namespace platform::sound {

struct ModuleSource::State {
  // What libopenmpt has to say while it loads and plays is dropped: a load
  // that fails says why through its exception. Declared before the module,
  // which keeps a reference to it.
  std::ostream log{nullptr};
  std::unique_ptr<openmpt::module> module;
  std::int32_t sampleRate = 0;
  // The module's tempo as it starts, which a tempo factor scales.
  std::int32_t initialTempo = 0;
  bool ended = false;
};

ModuleSource::ModuleSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

ModuleSource::~ModuleSource() = default;

std::unique_ptr<ModuleSource> ModuleSource::open(const std::string& path, double sampleRate, Problem& error) {
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size > kMaxModuleBytes) {
    error = problem("the file holds %s MiB, more than a module can be (%s MiB)", std::to_string(size >> 20),
                    std::to_string(kMaxModuleBytes >> 20));
    return nullptr;
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes(sizeError ? 0 : static_cast<std::size_t>(size));
  if (!file.is_open() || sizeError || !file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    error = problem("the file cannot be read");
    return nullptr;
  }
  auto state = std::make_unique<State>();
  try {
    state->module = std::make_unique<openmpt::module>(bytes, state->log);
  } catch (const std::exception&) {
    error = problem("the file is not a module");
    return nullptr;
  }
  state->sampleRate = static_cast<std::int32_t>(std::lround(sampleRate));
  state->initialTempo = state->module->get_current_tempo();
  return std::unique_ptr<ModuleSource>(new ModuleSource(std::move(state)));
}

bool ModuleSource::setTempo(double beatsPerMinute, Problem& error) {
  if (state_->initialTempo <= 0) {
    error = problem("the module has no tempo to follow");
    return false;
  }
  try {
    state_->module->ctl_set_floatingpoint("play.tempo_factor", beatsPerMinute / state_->initialTempo);
  } catch (const std::exception&) {
    error = problem("the module refuses that tempo");
    return false;
  }
  return true;
}

// Render thread. libopenmpt allocates nothing while the song plays, but in
// the block where the song ends it resets its loop detection, which
// allocates a few bytes once.
void ModuleSource::render(float* out, int frames) {
  if (frames <= 0) return;
  State& s = *state_;
  std::size_t played = 0;
  if (!s.ended) {
    played = s.module->read_interleaved_stereo(s.sampleRate, static_cast<std::size_t>(frames), out);
    s.ended = played < static_cast<std::size_t>(frames);
  }
  std::fill(out + 2 * played, out + 2 * static_cast<std::size_t>(frames), 0.0f);
}

}  // namespace platform::sound

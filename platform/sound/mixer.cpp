#include "platform/sound/mixer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/sound/render_clock.h"
#include "platform/sound/spsc_ring.h"

namespace platform::sound {

namespace {

// Enough for every slot to change many times between two blocks; a control
// thread that outruns a stalled render thread is refused, not blocked.
constexpr std::size_t kCommandCapacity = 1024;

// A handle names a slot and the generation of the add that filled it, so a
// handle kept past its removal never reaches what was added after it.
MixerHandle makeHandle(int slot, std::uint32_t generation) {
  return (generation << 8) | static_cast<std::uint32_t>(slot + 1);
}
int handleSlot(MixerHandle handle, int slots) {
  int slot = static_cast<int>(handle & 0xFF) - 1;
  return slot >= 0 && slot < slots ? slot : -1;
}

// A sample fit to go on: silence for NaN and infinities, which would spread
// through every sum and filter after them, the rest clamped. The clamp is
// written out: std::clamp's form vectorises into slower blends.
float mended(float sample) {
  const float below = sample < Mixer::kMaxSample ? sample : Mixer::kMaxSample;
  const float clamped = below > -Mixer::kMaxSample ? below : -Mixer::kMaxSample;
  return std::abs(sample) <= std::numeric_limits<float>::max() ? clamped : 0.0f;
}

struct Command {
  enum class Kind : std::uint8_t { addSource, removeSource, volume, matrix, addDsp, removeDsp };
  Kind kind;
  int slot;
  SoundSource* source = nullptr;  // addSource: ownership passes with the command
  Dsp* dsp = nullptr;             // addDsp: likewise
  float left = 0, right = 0;      // volume: left; matrix: both
  int priority = 0;
};

// What the render thread lets go, to be destroyed on the control thread.
struct Released {
  SoundSource* source = nullptr;
  Dsp* dsp = nullptr;
};

// The control thread's view of a slot: enough to validate handles without
// asking the render thread.
struct SourceSlot {
  std::uint32_t generation = 0;
  bool live = false;
  int channels = 0;
};
struct DspSlot {
  std::uint32_t generation = 0;
  Dsp* dsp = nullptr;
};

// The render thread's view.
struct MixedSource {
  SoundSource* source = nullptr;
  int channels = 0;
  float volume = 1;
  float left = 0.5f, right = 0.5f;
};
struct ChainLink {
  Dsp* dsp;
  int priority;
  int slot;
};

}  // namespace

struct Mixer::State {
  SpscRing<Command> commands{kCommandCapacity};
  // As large as the command ring, and checked before a command is taken: a
  // removal always has somewhere to go.
  SpscRing<Released> released{kCommandCapacity};
  // Not a command: a setting that can always be stored is never refused.
  std::atomic<float> masterVolume{1};

  std::array<SourceSlot, kMaxSources> sourceSlots;
  std::array<DspSlot, kMaxDsps> dspSlots;

  std::array<MixedSource, kMaxSources> sources;
  std::array<ChainLink, kMaxDsps> chain;  // highest priority first, then in order of adding
  int chainLength = 0;
  std::vector<float> scratch = std::vector<float>(kMaxBlockFrames * 2);

  // Render thread (or, with none running, the destructor).
  void applyCommands();
  void apply(const Command& command);
  void mix(float* out, int frames);

  // Control thread.
  void destroyReleased();
  bool send(const Command& command);
  int liveSourceSlot(MixerHandle handle) const {
    int slot = handleSlot(handle, kMaxSources);
    return slot >= 0 && sourceSlots[slot].live && makeHandle(slot, sourceSlots[slot].generation) == handle ? slot : -1;
  }
  int liveDspSlot(MixerHandle handle) const {
    int slot = handleSlot(handle, kMaxDsps);
    return slot >= 0 && dspSlots[slot].dsp && makeHandle(slot, dspSlots[slot].generation) == handle ? slot : -1;
  }
};

void Mixer::State::applyCommands() {
  Command command;
  while (!released.full() && commands.pop(command)) apply(command);
}

void Mixer::State::apply(const Command& command) {
  MixedSource& mixed = sources[command.slot];  // for the source commands
  switch (command.kind) {
    case Command::Kind::addSource:
      mixed = {command.source, command.source->channels()};
      break;
    case Command::Kind::removeSource:
      released.push({mixed.source, nullptr});
      mixed = {};
      break;
    case Command::Kind::volume:
      mixed.volume = command.left;
      break;
    case Command::Kind::matrix:
      mixed.left = command.left;
      mixed.right = command.right;
      break;
    case Command::Kind::addDsp: {
      auto end = chain.begin() + chainLength;
      auto at = std::find_if(chain.begin(), end, [&](const ChainLink& l) { return l.priority < command.priority; });
      std::move_backward(at, end, end + 1);
      *at = {command.dsp, command.priority, command.slot};
      ++chainLength;
      break;
    }
    case Command::Kind::removeDsp: {
      auto end = chain.begin() + chainLength;
      auto at = std::find_if(chain.begin(), end, [&](const ChainLink& l) { return l.slot == command.slot; });
      released.push({nullptr, at->dsp});
      std::move(at + 1, end, at);
      --chainLength;
      break;
    }
  }
}

void Mixer::State::mix(float* out, int frames) {
  std::fill_n(out, frames * 2, 0.0f);
  float* in = scratch.data();
  for (const MixedSource& mixed : sources) {
    if (!mixed.source) continue;
    mixed.source->render(in, frames);
    if (mixed.channels == 1) {
      const float left = mixed.left * mixed.volume, right = mixed.right * mixed.volume;
      for (int i = 0; i < frames; ++i) {
        const float sample = mended(in[i]);
        out[2 * i] += left * sample;
        out[2 * i + 1] += right * sample;
      }
    } else {
      for (int i = 0; i < frames * 2; ++i) out[i] += mixed.volume * mended(in[i]);
    }
  }
  for (int i = 0; i < chainLength; ++i) {
    chain[i].dsp->process(out, frames);
    for (int s = 0; s < frames * 2; ++s) out[s] = mended(out[s]);
  }
  const float master = masterVolume.load(std::memory_order_relaxed);
  for (int i = 0; i < frames * 2; ++i) out[i] = mended(out[i] * master);
}

void Mixer::State::destroyReleased() {
  for (Released item; released.pop(item);) {
    delete item.source;
    delete item.dsp;
  }
}

bool Mixer::State::send(const Command& command) {
  destroyReleased();
  return commands.push(command);
}

Mixer::Mixer() : state_(std::make_unique<State>()) {}

Mixer::~Mixer() {
  // No render thread runs any more: this thread takes its part.
  do {
    state_->applyCommands();
    state_->destroyReleased();
  } while (!state_->commands.empty());
  for (const MixedSource& mixed : state_->sources) delete mixed.source;
  for (int i = 0; i < state_->chainLength; ++i) delete state_->chain[i].dsp;
}

void Mixer::render(float* out, int frames) {
  state_->applyCommands();
  for (int done = 0; done < frames; done += kMaxBlockFrames) {
    if (done > 0) advanceRenderClock(kMaxBlockFrames);
    state_->mix(out + 2 * done, std::min(frames - done, kMaxBlockFrames));
  }
}

MixerHandle Mixer::addSource(std::unique_ptr<SoundSource> source) {
  if (!source) return 0;
  auto free =
      std::find_if(state_->sourceSlots.begin(), state_->sourceSlots.end(), [](const SourceSlot& s) { return !s.live; });
  if (free == state_->sourceSlots.end()) return 0;
  const int slot = static_cast<int>(free - state_->sourceSlots.begin());
  if (!state_->send({Command::Kind::addSource, slot, source.get()})) return 0;
  *free = {free->generation + 1, true, source->channels()};
  source.release();
  return makeHandle(slot, free->generation);
}

bool Mixer::removeSource(MixerHandle handle) {
  const int slot = state_->liveSourceSlot(handle);
  if (slot < 0 || !state_->send({Command::Kind::removeSource, slot})) return false;
  state_->sourceSlots[slot].live = false;
  return true;
}

bool Mixer::setVolume(MixerHandle handle, float volume) {
  const int slot = state_->liveSourceSlot(handle);
  return slot >= 0 && state_->send({Command::Kind::volume, slot, nullptr, nullptr, volume});
}

bool Mixer::setMatrix(MixerHandle handle, float left, float right) {
  const int slot = state_->liveSourceSlot(handle);
  return slot >= 0 && state_->sourceSlots[slot].channels == 1 &&
         state_->send({Command::Kind::matrix, slot, nullptr, nullptr, left, right});
}

MixerHandle Mixer::addDsp(std::unique_ptr<Dsp> dsp, int priority) {
  if (!dsp) return 0;
  auto free = std::find_if(state_->dspSlots.begin(), state_->dspSlots.end(), [](const DspSlot& s) { return !s.dsp; });
  if (free == state_->dspSlots.end()) return 0;
  const int slot = static_cast<int>(free - state_->dspSlots.begin());
  if (!state_->send({Command::Kind::addDsp, slot, nullptr, dsp.get(), 0, 0, priority})) return 0;
  *free = {free->generation + 1, dsp.release()};
  return makeHandle(slot, free->generation);
}

bool Mixer::removeDsp(MixerHandle handle) {
  const int slot = state_->liveDspSlot(handle);
  if (slot < 0 || !state_->send({Command::Kind::removeDsp, slot})) return false;
  state_->dspSlots[slot].dsp = nullptr;
  return true;
}

Dsp* Mixer::dsp(MixerHandle handle) const {
  const int slot = state_->liveDspSlot(handle);
  return slot < 0 ? nullptr : state_->dspSlots[slot].dsp;
}

void Mixer::setMasterVolume(float volume) {
  state_->destroyReleased();
  state_->masterVolume.store(volume, std::memory_order_relaxed);
}

void Mixer::collect() { state_->destroyReleased(); }

}  // namespace platform::sound

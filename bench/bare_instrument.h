#pragma once

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/plugins/plugin_interface.h"

namespace bare_host {
namespace abi = platform::plugins::abi;

// The tiny instrument asks the host's version, rate, block size and process
// level and needs none of the answers; the version is given since a plug-in
// may take 0 for an ancient host.
inline std::intptr_t bareHostCallback(abi::Effect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  return opcode == abi::audioMasterVersion ? abi::kHostVersion : 0;
}

// The plug-in opened and started as any host must, then given one event at
// a time and rendered into planar buffers.
class BareInstrument {
 public:
  BareInstrument(const char* file, double sampleRate, int blockFrames)
      : library_(dlopen(file, RTLD_NOW | RTLD_LOCAL)),
        blockFrames_(blockFrames),
        planar_{std::vector<float>(blockFrames), std::vector<float>(blockFrames)} {
    auto entry = library_ ? reinterpret_cast<abi::EntryPoint>(dlsym(library_, abi::kEntryPoint)) : nullptr;
    effect_ = entry ? entry(bareHostCallback) : nullptr;
    if (!effect_) return;
    dispatch(abi::effOpen);
    dispatch(abi::effSetSampleRate, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(abi::effSetBlockSize, blockFrames_);
    dispatch(abi::effMainsChanged, 1);
    dispatch(abi::effStartProcess);
    event_.type = abi::kMidiEventType;
    event_.byteSize = sizeof event_;
    events_.numEvents = 1;
    events_.events[0] = reinterpret_cast<abi::Event*>(&event_);
  }
  ~BareInstrument() {
    if (effect_) {
      dispatch(abi::effStopProcess);
      dispatch(abi::effMainsChanged, 0);
      dispatch(abi::effClose);
    }
    if (library_) dlclose(library_);
  }
  BareInstrument(const BareInstrument&) = delete;
  BareInstrument& operator=(const BareInstrument&) = delete;

  bool ready() const { return effect_ != nullptr; }
  // For the next block, at `frame` of it.
  void send(std::uint32_t message, int frame = 0) {
    event_.deltaFrames = frame;
    for (int b = 0; b < 3; ++b) event_.midiData[b] = static_cast<char>(message >> (8 * b) & 0xff);
    dispatch(abi::effProcessEvents, 0, &events_);
  }
  void render() { effect_->processReplacing(effect_, nullptr, outputs_.data(), blockFrames_); }
  const float* left() const { return planar_[0].data(); }
  const float* right() const { return planar_[1].data(); }

 private:
  void dispatch(std::int32_t opcode, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
    effect_->dispatcher(effect_, opcode, 0, value, ptr, opt);
  }

  void* library_;
  abi::Effect* effect_ = nullptr;
  abi::MidiEvent event_ = {};
  abi::EventList<1> events_ = {};
  int blockFrames_;
  std::array<std::vector<float>, 2> planar_;
  std::array<float*, 2> outputs_{planar_[0].data(), planar_[1].data()};
};

}  // namespace bare_host

using bare_host::BareInstrument;

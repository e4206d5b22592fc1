#pragma once
// What the tiny test plug-ins share: the effect they hand the host, their
// programs of parameters with names, a watch for calls that overlap on two
// threads, and the faults a test switches on. Each library defines one
// subclass and its entry point.

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/plugins/plugin_interface.h"

#define TINY_EXPORT extern "C" __attribute__((visibility("default")))

namespace tiny {

namespace abi = platform::plugins::abi;

struct Parameter {
  const char* name;
  float initial;
};

struct Description {
  const char* name;
  std::int32_t uniqueId;
  std::int32_t version;
  std::int32_t flags;
  int inputs;
  int outputs;
  std::vector<Parameter> parameters;
  // Programs are named "<programPrefix> 1" up.
  const char* programPrefix;
  int programs;
};

// Copies at most `limit` characters of `text` and a terminating zero.
void copyBounded(char* to, const char* text, int limit);

class TinyPlugin {
 public:
  TinyPlugin(abi::HostCallback host, Description description);
  virtual ~TinyPlugin() = default;
  TinyPlugin(const TinyPlugin&) = delete;
  TinyPlugin& operator=(const TinyPlugin&) = delete;

  abi::Effect* effect() { return &effect_; }

 protected:
  struct Program {
    char name[abi::kMaxProgramNameLength + 1];
    std::vector<float> values;
  };

  // Render thread.
  virtual void render(float** inputs, float** outputs, int frames) = 0;

  // The opcodes every tiny plug-in answers; a subclass answers its own
  // first and hands the rest here. Control threads, and the render thread
  // for effProcessEvents.
  virtual std::intptr_t dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);

  float value(int parameter) const { return programs_[program_].values[parameter]; }
  double sampleRate() const { return sampleRate_; }

  Description description_;
  std::vector<Program> programs_;
  int program_ = 0;

 private:
  // Counts the calls that find another one under way.
  class Occupancy;

  // Any thread.
  std::intptr_t ask(std::int32_t opcode);

  static TinyPlugin& of(abi::Effect* effect) { return *static_cast<TinyPlugin*>(effect->object); }

  static std::intptr_t dispatcherEntry(abi::Effect* effect, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt);
  static void setParameterEntry(abi::Effect* effect, std::int32_t index, float value);
  static float getParameterEntry(abi::Effect* effect, std::int32_t index);
  // Render thread.
  static void processEntry(abi::Effect* effect, float** inputs, float** outputs, std::int32_t frames);

  abi::HostCallback host_;
  abi::Effect effect_ = {};
  std::atomic<int> inside_{0};
  double sampleRate_ = 44100;
};

}  // namespace tiny

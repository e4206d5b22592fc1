/*
 * Joins the C function table a host calls to a C++ object. The constructor fills the table and
 * stores the object in it; the static entries get the object back from there, mark it occupied, go
 * through the holds, hangs or faults that concern them, and then do the work or pass it to the
 * virtual dispatch and render. Those switches and the host's recorded answers are atomics shared
 * by all instances in the library, which the exported functions at the end set and read.
 */
#include "tests/plugins/tiny_plugin.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/plugins/tiny_plugin_probes.h"

namespace tiny {

namespace {
// Summed over all instances; nothing here sets it back to zero.
std::atomic<int> overlaps{0};
std::atomic<int> holding{0};
std::atomic<int> heldCalls{0};
std::atomic<int> faults{0};
// Blocks left until the hang, the hanging one counted; 0: none set.
std::atomic<int> blocksToHang{0};

// Kinds are single bits and combine: with faults at 6, kinds 2 and 4 are on and kind 1 is off.
bool faulty(int kind) { return faults.load() & kind; }

// Render thread.
void spoil(float** outputs, int channels, int frames) {
  constexpr float kSpoilt[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 1e30f};
  // The pattern shifts by one per channel: frame 0 is NaN in channel 0 and infinity in channel 1.
  for (int channel = 0; channel < channels; ++channel)
    for (int i = 0; i < frames; ++i) outputs[channel][i] = kSpoilt[(i + channel) % 4];
}

// Any thread, the render thread too: a test's hold is the one wait allowed.
void waitWhileHeld(int kind) {
  if (!(holding.load() & kind)) return;
  // Raised before the wait, so that a test that reads 1 knows a call is already inside the
  // plug-in.
  heldCalls.fetch_add(1);
  while (holding.load() & kind) std::this_thread::yield();
  heldCalls.fetch_sub(1);
}

// Render thread: counts the blocks down to the hang, and from it on sleeps
// until the hang is taken back; true for a block that hung.
bool hungWhenDue() {
  // From 3, two blocks pass (3 to 2, 2 to 1) and the third finds 1 and sleeps. The 1 stays, so
  // later blocks hang too. A failed exchange reloads the count, so a 0 stored meanwhile by a test
  // is not overwritten.
  for (int left = blocksToHang.load(); left > 1;)
    if (blocksToHang.compare_exchange_weak(left, left - 1)) return false;
  if (blocksToHang.load() != 1) return false;
  while (blocksToHang.load() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// What the host answered, each where a plug-in asks it.
struct {
  std::atomic<std::intptr_t> version{-1};
  std::atomic<std::intptr_t> sampleRate{-1};
  std::atomic<std::intptr_t> blockSize{-1};
  std::atomic<std::intptr_t> unknownOpcode{-1};
  std::atomic<std::intptr_t> levelOutside{-1};
  std::atomic<std::intptr_t> levelInBlock{-1};
  std::atomic<std::intptr_t> timeInfo{-1};
} heard;

// No host opcode has this number.
constexpr std::int32_t kUnknownHostOpcode = 9999;
}  // namespace

// The target needs limit + 1 bytes. The text needs no terminating zero if it fills the limit, as a
// name from a chunk may.
void copyBounded(char* to, const char* text, int limit) {
  const std::size_t length = strnlen(text, static_cast<std::size_t>(limit));
  std::memcpy(to, text, length);
  to[length] = '\0';
}

// Marks an instance as busy for the length of one call; a call that finds the count above zero is
// an overlap. The destructor lowers the count even when a switched-on fault throws, so later calls
// are not miscounted.
class TinyPlugin::Occupancy {
 public:
  explicit Occupancy(std::atomic<int>& inside) : inside_(inside) {
    if (inside_.fetch_add(1) != 0) overlaps.fetch_add(1);
  }
  ~Occupancy() { inside_.fetch_sub(1); }
  Occupancy(const Occupancy&) = delete;
  Occupancy& operator=(const Occupancy&) = delete;

 private:
  std::atomic<int>& inside_;
};

TinyPlugin::TinyPlugin(abi::HostCallback host, Description description)
    : description_(std::move(description)), host_(host) {
  for (int i = 0; i < description_.programs; ++i) {
    Program program = {};
    const std::string name = std::string(description_.programPrefix) + " " + std::to_string(i + 1);
    copyBounded(program.name, name.c_str(), abi::kMaxProgramNameLength);
    for (const Parameter& parameter : description_.parameters) program.values.push_back(parameter.initial);
    programs_.push_back(program);
  }
  effect_.magic = abi::kEffectMagic;
  effect_.dispatcher = dispatcherEntry;
  effect_.setParameter = setParameterEntry;
  effect_.getParameter = getParameterEntry;
  effect_.processReplacing = processEntry;
  effect_.numPrograms = description_.programs;
  effect_.numParams = static_cast<std::int32_t>(description_.parameters.size());
  effect_.numInputs = description_.inputs;
  effect_.numOutputs = description_.outputs;
  // Added for every subclass, since processReplacing is always filled in above.
  effect_.flags = description_.flags | abi::kFlagCanReplacing;
  // The address of() casts back to, so the object must stay where it is; copying is deleted.
  effect_.object = this;
  effect_.uniqueId = description_.uniqueId;
  effect_.version = description_.version;
  // Asked last: the host is handed the effect with these calls, and by now its table is complete.
  heard.version = ask(abi::audioMasterVersion);
  heard.sampleRate = ask(abi::audioMasterGetSampleRate);
}

std::intptr_t TinyPlugin::ask(std::int32_t opcode) { return host_(&effect_, opcode, 0, 0, nullptr, 0); }

std::intptr_t TinyPlugin::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt) {
  Program& current = programs_[program_];
  switch (opcode) {
    case abi::effSetProgram:
      // A program out of range leaves the current one selected.
      if (value >= 0 && value < description_.programs) program_ = static_cast<int>(value);
      return 0;
    case abi::effGetProgram:
      return program_;
    case abi::effSetProgramName:
      copyBounded(current.name, static_cast<const char*>(ptr), abi::kMaxProgramNameLength);
      return 0;
    case abi::effGetProgramName:
      copyBounded(static_cast<char*>(ptr), current.name, abi::kMaxProgramNameLength);
      return 0;
    case abi::effGetParamName:
      if (index < 0 || index >= effect_.numParams) return 0;
      copyBounded(static_cast<char*>(ptr), description_.parameters[index].name, abi::kMaxParameterNameLength);
      return 0;
    case abi::effGetEffectName:
      copyBounded(static_cast<char*>(ptr), description_.name, abi::kMaxEffectNameLength);
      return 1;
    case abi::effOpen:
      heard.blockSize = ask(abi::audioMasterGetBlockSize);
      heard.unknownOpcode = ask(kUnknownHostOpcode);
      return 0;
    case abi::effMainsChanged:
      heard.levelOutside = ask(abi::audioMasterGetCurrentProcessLevel);
      return 0;
    case abi::effSetSampleRate:
      // The tiny instrument works out a voice's step when its key goes down, so a voice already
      // sounding keeps its old step.
      sampleRate_ = opt;
      return 0;
    default:
      return 0;
  }
}

std::intptr_t TinyPlugin::dispatcherEntry(abi::Effect* effect, std::int32_t opcode, std::int32_t index,
                                          std::intptr_t value, void* ptr, float opt) {
  if (opcode == abi::effClose) {
    // Handled before the occupancy, whose destructor would otherwise touch the deleted object, and
    // before the fault, so that a faulty plug-in can still be closed. The effect is a member of
    // the object and goes with it.
    delete &of(effect);
    return 0;
  }
  Occupancy occupancy(of(effect).inside_);
  if (faulty(kTinyThrowInDispatcher)) throw std::runtime_error("tiny fault in the dispatcher");
  return of(effect).dispatch(opcode, index, value, ptr, opt);
}
void TinyPlugin::setParameterEntry(abi::Effect* effect, std::int32_t index, float value) {
  TinyPlugin& self = of(effect);
  Occupancy occupancy(self.inside_);
  // Waits with the instance already marked occupied, so a call that comes in meanwhile counts as
  // an overlap.
  waitWhileHeld(kTinyHoldParameterSets);
  if (index >= 0 && index < effect->numParams)
    self.programs_[self.program_].values[index] = std::clamp(value, 0.0f, 1.0f);
}
float TinyPlugin::getParameterEntry(abi::Effect* effect, std::int32_t index) {
  TinyPlugin& self = of(effect);
  Occupancy occupancy(self.inside_);
  return index >= 0 && index < effect->numParams ? self.value(index) : 0.0f;
}
void TinyPlugin::processEntry(abi::Effect* effect, float** inputs, float** outputs, std::int32_t frames) {
  TinyPlugin& self = of(effect);
  Occupancy occupancy(self.inside_);
  waitWhileHeld(kTinyHoldBlocks);
  // Its host has long given up on it: it renders nothing more.
  if (hungWhenDue()) return;
  // Relaxed order is enough: each answer stands alone and publishes no other data. Both are asked
  // before the faults, so a block that throws still records them.
  heard.levelInBlock.store(self.ask(abi::audioMasterGetCurrentProcessLevel), std::memory_order_relaxed);
  heard.timeInfo.store(self.ask(abi::audioMasterGetTime), std::memory_order_relaxed);
  if (faulty(kTinyThrowInBlocks)) throw std::runtime_error("tiny fault in a block");
  if (faulty(kTinyCrashInBlocks)) std::abort();
  self.render(inputs, outputs, frames);
  // Spoils after rendering, so the plug-in's own state moves on as in a sound block and only the
  // output is bad.
  if (faulty(kTinyNonFiniteOutput)) spoil(outputs, effect->numOutputs, frames);
}

}  // namespace tiny

TINY_EXPORT int tinyPluginOverlaps() { return tiny::overlaps.load(); }

TINY_EXPORT void tinyPluginHold(int kinds) { tiny::holding.store(kinds); }

TINY_EXPORT int tinyPluginHeldCalls() { return tiny::heldCalls.load(); }

TINY_EXPORT void tinyPluginFault(int kinds) { tiny::faults.store(kinds); }

TINY_EXPORT void tinyPluginHangFrom(int block) { tiny::blocksToHang.store(block); }

// The values follow the field order of TinyHostAnswers. Each is loaded on its own, so a call under
// way may change some between the loads.
TINY_EXPORT void tinyPluginHostAnswers(TinyHostAnswers* answers) {
  using tiny::heard;
  *answers = {heard.version,      heard.sampleRate,   heard.blockSize, heard.unknownOpcode,
              heard.levelOutside, heard.levelInBlock, heard.timeInfo};
}

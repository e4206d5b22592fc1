#include "platform/plugins/plugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/plugins/plugin_call_record.h"
#include "platform/plugins/plugin_interface.h"
#include "platform/sound/render_clock.h"
#include "platform/thread/bounded_worker.h"
#include "platform/thread/render_gate.h"

namespace platform::plugins {

namespace sound = platform::sound;

namespace {

constexpr int kMaxEventsPerBlock = 256;
// A block that takes longer has hung.
constexpr auto kBlockPatience = std::chrono::milliseconds(500);
// A device that plays in real time has its render wait for a block no
// later than this share into its period, and keeps the rest of the period
// for everything else it renders.
constexpr double kBlockWaitShare = 0.75;
constexpr std::size_t kMidiQueueCapacity = 1024;
// Anything more cannot be a plug-in's real channel count, and would only
// size the buffers from garbage.
constexpr int kMaxChannels = 64;

struct TimedMessage {
  std::uint32_t message;
  MicroTime arrivedUs;  // of the input it answers; 0: none
};

// Bounded, lock-free, for any number of producers and one consumer (after
// D. Vyukov's bounded queue): a producer claims a cell by advancing the
// write position, fills it and publishes it through the cell's sequence.
// Nobody waits: a producer finding the queue full is refused, and the
// consumer stops at a cell not yet published, taking it the next time.
class MidiQueue {
 public:
  MidiQueue() {
    for (std::size_t i = 0; i < kMidiQueueCapacity; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
  }

  // Any thread; never blocks.
  bool push(const TimedMessage& message) {
    std::size_t position = written_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells_[position & (kMidiQueueCapacity - 1)];
      const auto lag = static_cast<std::ptrdiff_t>(cell.sequence.load(std::memory_order_acquire) - position);
      if (lag < 0) return false;  // still holds a message a lap behind: full
      if (lag > 0) {
        position = written_.load(std::memory_order_relaxed);  // another producer took it
      } else if (written_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
        cell.message = message;
        cell.sequence.store(position + 1, std::memory_order_release);
        return true;
      }
    }
  }

  // The render thread; never blocks: the oldest message, left in the queue.
  bool peek(TimedMessage& message) const {
    const Cell& cell = cells_[read_ & (kMidiQueueCapacity - 1)];
    if (cell.sequence.load(std::memory_order_acquire) != read_ + 1) return false;
    message = cell.message;
    return true;
  }
  // The render thread, after a peek that found one: takes it out.
  void drop() {
    cells_[read_ & (kMidiQueueCapacity - 1)].sequence.store(read_ + kMidiQueueCapacity, std::memory_order_release);
    ++read_;
  }

 private:
  static_assert((kMidiQueueCapacity & (kMidiQueueCapacity - 1)) == 0, "positions are masked");
  struct Cell {
    std::atomic<std::size_t> sequence;
    TimedMessage message;
  };
  Cell cells_[kMidiQueueCapacity];
  alignas(64) std::atomic<std::size_t> written_{0};
  alignas(64) std::size_t read_ = 0;
};

// Lets the host callback tell the plug-in which thread asks.
thread_local bool onRenderThread = false;

// What the host callback answers from; the effect's `user` points at it.
struct HostAnswers {
  double sampleRate = 0;
  int maxBlockFrames = 0;
};

// The effect being created: the entry point may call back before it has
// returned the effect the host would find its answers through.
thread_local const HostAnswers* loading = nullptr;

// Any thread, the render thread too: never blocks.
std::intptr_t hostCallback(abi::Effect* effect, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  const auto* answers = effect && effect->user ? static_cast<const HostAnswers*>(effect->user) : loading;
  switch (opcode) {
    case abi::audioMasterVersion:
      return abi::kHostVersion;
    case abi::audioMasterGetSampleRate:
      return answers ? static_cast<std::intptr_t>(answers->sampleRate) : 0;
    case abi::audioMasterGetBlockSize:
      return answers ? answers->maxBlockFrames : 0;
    case abi::audioMasterGetCurrentProcessLevel:
      return onRenderThread ? abi::kProcessLevelRealtime : abi::kProcessLevelUser;
    default:
      return 0;  // a null time info for audioMasterGetTime too: the host keeps no transport
  }
}

// Render thread: until when the block may be waited for. A render with no
// deadline (offline) waits as long as a hang takes to show.
MicroTime blockWaitLimit() {
  const sound::RenderClock& clock = sound::renderClock();
  if (clock.deadlineUs == 0 || clock.sampleRate <= 0)
    return steadyMicros() + std::chrono::microseconds(kBlockPatience).count();
  return clock.deadlineUs - std::llround((1 - kBlockWaitShare) * 1e6 * clock.periodFrames / clock.sampleRate);
}

std::string fileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

struct Plugin::State {
  std::string path;
  void* library = nullptr;
  abi::Effect* effect = nullptr;
  PluginInfo info;
  HostAnswers host;
  bool instrument = false;
  bool editorOpen = false;
  RenderGate gate;

  // Raised once a call into the plug-in has thrown or its block has hung;
  // `failureReason`, `thrown` and `hung`, written just before by whoever
  // came first, say what.
  std::atomic<bool> failed{false};
  std::atomic<bool> failing{false};
  std::atomic<bool> hung{false};
  std::atomic<bool> failureTaken{false};
  const char* failureReason = nullptr;
  char thrown[256] = {};

  // Where its calls are marked, so that the next start knows which
  // plug-in a crash or a hang came from.
  PluginCallRecord* record = nullptr;
  int recordLine = -1;
  struct InCall {
    explicit InCall(State& state) : state_(state) {
      if (state_.record) state_.record->enter(state_.recordLine);
    }
    ~InCall() {
      if (state_.record) state_.record->leave(state_.recordLine);
    }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;
    State& state_;
  };
  void releaseRecordLine() {
    if (record) record->release(recordLine);
    record = nullptr;
  }

  MidiQueue midi;
  abi::MidiEvent events[kMaxEventsPerBlock] = {};
  abi::EventList<kMaxEventsPerBlock> eventList = {};

  // Blocks run on a thread of their own, so that one that never returns
  // holds neither the render nor the device. The piece handed over: its
  // frames and MIDI events, and whether the plug-in processed it.
  std::unique_ptr<BoundedWorker> worker;
  int pieceFrames = 0;
  int pieceEvents = 0;
  bool pieceProcessed = false;

  std::vector<float> inputSamples;
  std::vector<float> outputSamples;
  std::vector<float*> inputs;
  std::vector<float*> outputs;

  // Every call into the plug-in goes through here: none once it has failed,
  // and an exception out of one fails it, `reason` saying what the plug-in
  // was doing. False when `call` did not run to its end. Any thread;
  // allocates nothing.
  template <typename Call>
  bool guarded(const char* reason, Call&& call) noexcept {
    if (failed.load(std::memory_order_acquire)) return false;
    InCall marked(*this);
    try {
      call();
      return true;
    } catch (const std::exception& e) {
      fail(reason, e.what());
    } catch (...) {
      fail(reason, "");
    }
    return false;
  }
  void fail(const char* reason, const char* what) noexcept {
    if (failing.exchange(true)) return;
    failureReason = reason;
    std::snprintf(thrown, sizeof thrown, "%s", what);
    failed.store(true, std::memory_order_release);
  }
  // Any thread, the render thread too: allocates nothing. The hang counts as
  // a call that never ends, so that the record shows the plug-in inside one
  // for good and the next start keeps it closed, as after a crash.
  void failHung() noexcept {
    if (failing.exchange(true)) return;
    failureReason = reasonText("the plug-in stopped answering");
    if (record) record->enter(recordLine);
    hung.store(true);
    failed.store(true, std::memory_order_release);
  }
  void noticeHang() noexcept {
    if (worker && worker->overdue(kBlockPatience)) failHung();
  }
  bool working() const { return !failed.load(std::memory_order_acquire); }
  // Once failed: why, with what the plug-in threw when it said anything.
  Problem failure() const {
    Problem why = problem(failureReason);
    if (!hung.load() && thrown[0]) why.add(problem("it reported: %s", std::string(thrown)));
    return why;
  }

  // A control call: holds the render back, and fails the plug-in when the
  // block under way does not end, so that nothing calls into it again. One
  // that has failed already is not waited for.
  class Control {
   public:
    explicit Control(State& state)
        : call_(state.gate, state.working() ? kBlockPatience : std::chrono::milliseconds(0)) {
      if (!call_.blockEnded()) state.failHung();
    }

   private:
    ControlCall call_;
  };

  // 0 when the plug-in has failed or fails in it.
  std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0) {
    std::intptr_t result = 0;
    guarded(reasonText("the plug-in failed on a request"),
            [&] { result = effect->dispatcher(effect, opcode, index, value, ptr, opt); });
    return result;
  }

  void allocateBuffers();
  void startWorker();
  // Ends the worker unless a block holds it; false, with the plug-in hung,
  // when one does.
  bool stopWorker();
  bool processPiece(float* stereo, int from, int frames, MicroTime deadlineUs);
  int gatherMidi(int from, int frames);
  void runPiece();
};

void Plugin::State::allocateBuffers() {
  const auto frames = static_cast<std::size_t>(host.maxBlockFrames);
  inputSamples.assign(frames * info.numInputs, 0.0f);
  outputSamples.assign(frames * info.numOutputs, 0.0f);
  for (int i = 0; i < info.numInputs; ++i) inputs.push_back(inputSamples.data() + i * frames);
  for (int i = 0; i < info.numOutputs; ++i) outputs.push_back(outputSamples.data() + i * frames);
  for (int i = 0; i < kMaxEventsPerBlock; ++i) {
    events[i].type = abi::kMidiEventType;
    events[i].byteSize = sizeof(abi::MidiEvent);
    eventList.events[i] = reinterpret_cast<abi::Event*>(&events[i]);
  }
}

std::unique_ptr<Plugin> Plugin::load(const std::string& path, double sampleRate, int maxBlockFrames, Problem& error) {
  auto state = std::make_unique<State>();
  state->path = path;
  state->host = {sampleRate, std::max(maxBlockFrames, 1)};

  // A name without a slash would send dlopen searching the library path.
  const std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
  // Its library's own code runs as it loads.
  if ((state->record = installedPluginCallRecord())) state->recordLine = state->record->claim(path);
  {
    State::InCall marked(*state);
    state->library = dlopen(exact.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (!state->library) {
    state->releaseRecordLine();
    error = problem("the file cannot be loaded as a plug-in library");
    return nullptr;
  }
  auto refuse = [&](Problem why) {
    error = std::move(why);
    if (state->working()) {
      dlclose(state->library);
      state->releaseRecordLine();
    } else {
      abandon(std::move(state));
    }
    return nullptr;
  };

  void* entry = dlsym(state->library, abi::kEntryPoint);
  if (!entry) entry = dlsym(state->library, abi::kOldEntryPoint);
  if (!entry) return refuse(problem("the file is not a plug-in"));

  loading = &state->host;
  abi::Effect* effect = nullptr;
  state->guarded(reasonText("the plug-in failed as it started"),
                 [&] { effect = reinterpret_cast<abi::EntryPoint>(entry)(hostCallback); });
  loading = nullptr;
  if (!state->working()) return refuse(state->failure());
  if (!effect) return refuse(problem("the plug-in did not start"));
  if (effect->magic != abi::kEffectMagic) return refuse(problem("the plug-in is of an unknown kind"));
  if (!effect->dispatcher || (!effect->processReplacing && !effect->process) || !effect->getParameter ||
      !effect->setParameter)
    return refuse(problem("the plug-in lacks functions the program needs"));

  state->effect = effect;
  effect->user = &state->host;
  state->dispatch(abi::effOpen);
  if (!state->working()) return refuse(state->failure());
  // Some plug-ins settle their channels only when opened.
  if (effect->numInputs < 0 || effect->numInputs > kMaxChannels || effect->numOutputs < 0 ||
      effect->numOutputs > kMaxChannels) {
    state->dispatch(abi::effClose);
    return refuse(problem("the plug-in asks for more channels than the program plays"));
  }

  PluginInfo& info = state->info;
  char name[256] = {};
  state->dispatch(abi::effGetEffectName, 0, 0, name);
  name[sizeof name - 1] = '\0';
  info.name = name[0] ? name : fileName(path);
  info.uniqueId = effect->uniqueId;
  info.version = effect->version;
  info.numParams = effect->numParams;
  info.numPrograms = effect->numPrograms;
  info.numInputs = effect->numInputs;
  info.numOutputs = effect->numOutputs;
  info.hasEditor = effect->flags & abi::kFlagHasEditor;
  info.programChunks = effect->flags & abi::kFlagProgramChunks;
  info.isSynth = effect->flags & abi::kFlagIsSynth;
  state->instrument = info.isSynth || info.numInputs == 0;
  state->allocateBuffers();

  state->dispatch(abi::effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  state->dispatch(abi::effSetBlockSize, 0, state->host.maxBlockFrames);
  state->dispatch(abi::effMainsChanged, 0, 1);
  state->dispatch(abi::effStartProcess);
  if (!state->working()) return refuse(state->failure());
  state->startWorker();
  return std::unique_ptr<Plugin>(new Plugin(std::move(state)));
}

void Plugin::State::startWorker() {
  worker = std::make_unique<BoundedWorker>([this] { runPiece(); }, [this] { gate.leaveBlock(); });
}

bool Plugin::State::stopWorker() {
  // One known to hang is not waited for again.
  if (!worker->settle(hung.load() ? std::chrono::milliseconds(0) : kBlockPatience)) {
    failHung();
    return false;
  }
  worker.reset();
  return true;
}

Plugin::Plugin(std::unique_ptr<State> state) : state_(std::move(state)) {}

Plugin::~Plugin() {
  state_->stopWorker();
  // Each call is skipped once one has thrown or hung.
  if (state_->editorOpen) state_->dispatch(abi::effEditClose);
  state_->dispatch(abi::effStopProcess);
  state_->dispatch(abi::effMainsChanged, 0, 0);
  state_->dispatch(abi::effClose);
  if (state_->working()) {
    dlclose(state_->library);
    state_->releaseRecordLine();
  } else {
    abandon(std::move(state_));
  }
}

void Plugin::abandon(std::unique_ptr<State> state) {
  // Unloading the library would run its code once more. Kept reachable, so
  // that a leak check does not count them, and never freed.
  static std::mutex abandonedMutex;
  static auto* abandoned = new std::vector<std::unique_ptr<State>>();
  // What threw has left its call; a block that hung stays in its own, with
  // the thread inside the library.
  if (!state->hung.load()) state->releaseRecordLine();
  std::lock_guard lock(abandonedMutex);
  abandoned->push_back(std::move(state));
}

const PluginInfo& Plugin::info() const { return state_->info; }

int Plugin::program() {
  State::Control call(*state_);
  return static_cast<int>(state_->dispatch(abi::effGetProgram));
}

void Plugin::setProgram(int index) {
  if (index < 0 || index >= state_->info.numPrograms) return;
  State::Control call(*state_);
  state_->dispatch(abi::effSetProgram, 0, index);
}

std::string Plugin::programName() {
  // Plug-ins are known to write past the interface's limit.
  char name[256] = {};
  {
    State::Control call(*state_);
    state_->dispatch(abi::effGetProgramName, 0, 0, name);
  }
  name[sizeof name - 1] = '\0';
  return name;
}

void Plugin::setProgramName(const std::string& name) {
  char bounded[abi::kMaxProgramNameLength + 1] = {};
  name.copy(bounded, abi::kMaxProgramNameLength);
  State::Control call(*state_);
  state_->dispatch(abi::effSetProgramName, 0, 0, bounded);
}

float Plugin::parameter(int index) {
  if (index < 0 || index >= state_->info.numParams) return 0;
  State::Control call(*state_);
  abi::Effect* effect = state_->effect;
  float value = 0;
  state_->guarded(reasonText("the plug-in failed on a parameter"),
                  [&] { value = effect->getParameter(effect, index); });
  return value;
}

void Plugin::setParameter(int index, float value) {
  if (index < 0 || index >= state_->info.numParams) return;
  State::Control call(*state_);
  abi::Effect* effect = state_->effect;
  state_->guarded(reasonText("the plug-in failed on a parameter"), [&] { effect->setParameter(effect, index, value); });
}

std::vector<std::uint8_t> Plugin::chunk(bool program) {
  if (!state_->info.programChunks) return {};
  State::Control call(*state_);
  void* data = nullptr;
  const std::intptr_t size = state_->dispatch(abi::effGetChunk, program ? 1 : 0, 0, &data);
  if (!data || size <= 0) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Copied before the call ends: the plug-in owns the data and may change it.
  return {bytes, bytes + size};
}

void Plugin::setChunk(bool program, const std::vector<std::uint8_t>& data) {
  if (!state_->info.programChunks || data.empty()) return;
  // The interface hands the plug-in writable memory.
  std::vector<std::uint8_t> copy = data;
  State::Control call(*state_);
  state_->dispatch(abi::effSetChunk, program ? 1 : 0, static_cast<std::intptr_t>(copy.size()), copy.data());
}

bool Plugin::queueMidi(std::uint32_t message, MicroTime arrivedUs) { return state_->midi.push({message, arrivedUs}); }

// Render thread: the messages due in the piece of `frames` frames that
// starts `from` frames into the block, in the order queued, put in `events`;
// how many. One that answers an input goes a period after the input's
// frame: at the piece's start when that is past, in a later piece when it
// has not come yet (and what was queued after it waits too).
int Plugin::State::gatherMidi(int from, int frames) {
  int count = 0;
  std::int64_t earliest = 0;
  TimedMessage next{};
  while (count < kMaxEventsPerBlock && midi.peek(next)) {
    const std::int64_t at = next.arrivedUs ? sound::answerFrame(next.arrivedUs) - from : 0;
    if (at >= frames) break;
    midi.drop();
    earliest = std::max(earliest, at);
    abi::MidiEvent& event = events[count++];
    event.deltaFrames = static_cast<std::int32_t>(earliest);
    for (int i = 0; i < 3; ++i) event.midiData[i] = static_cast<char>((next.message >> (8 * i)) & 0xff);
  }
  return count;
}

// The worker: the piece handed over.
void Plugin::State::runPiece() {
  onRenderThread = true;
  if (pieceEvents > 0) {
    eventList.numEvents = pieceEvents;
    dispatch(abi::effProcessEvents, 0, 0, &eventList);
  }
  const int frames = pieceFrames;
  pieceProcessed = guarded(reasonText("the plug-in failed while playing"), [&] {
    if (effect->processReplacing) {
      effect->processReplacing(effect, inputs.data(), outputs.data(), frames);
    } else {
      const auto size = static_cast<std::size_t>(frames) * sizeof(float);
      for (int c = 0; c < info.numOutputs; ++c) std::memset(outputs[c], 0, size);
      effect->process(effect, inputs.data(), outputs.data(), frames);
    }
  });
}

// Render thread: false when the piece did not come back by `deadlineUs`, and
// is left to the worker.
bool Plugin::State::processPiece(float* stereo, int from, int frames, MicroTime deadlineUs) {
  pieceEvents = gatherMidi(from, frames);
  pieceFrames = frames;
  const int numInputs = info.numInputs;
  const int numOutputs = info.numOutputs;
  const auto size = static_cast<std::size_t>(frames) * sizeof(float);
  const int fed = instrument ? 0 : std::min(numInputs, 2);
  // Zeroed every block: some plug-ins use their inputs as scratch.
  for (int c = fed; c < numInputs; ++c) std::memset(inputs[c], 0, size);
  if (fed > 0) {
    float* right = fed > 1 ? inputs[1] : nullptr;
    for (int i = 0; i < frames; ++i) {
      inputs[0][i] = stereo[2 * i];
      if (right) right[i] = stereo[2 * i + 1];
    }
  }
  worker->hand();  // never refused: the block began with the worker idle
  if (!worker->await(deadlineUs)) return false;
  if (!pieceProcessed || numOutputs == 0) {
    if (instrument) std::memset(stereo, 0, 2 * size);
    return true;
  }
  const float* left = outputs[0];
  const float* right = outputs[numOutputs > 1 ? 1 : 0];
  for (int i = 0; i < frames; ++i) {
    stereo[2 * i] = left[i];
    stereo[2 * i + 1] = right[i];
  }
  return true;
}

void Plugin::process(float* stereo, int frames) {
  State& state = *state_;
  // From frame `from` on, the block goes without the plug-in.
  const auto without = [&](int from) {
    if (state.instrument) std::fill(stereo + 2 * from, stereo + 2 * frames, 0.0f);
  };
  // Still inside a block it overran: this one is not handed over.
  if (state.worker->busy()) {
    state.noticeHang();
    return without(0);
  }
  if (!state.working() || !state.gate.enterBlock()) return without(0);
  const MicroTime deadlineUs = blockWaitLimit();
  for (int at = 0; at < frames; at += state.host.maxBlockFrames) {
    // The worker lets go of the gate once the piece it was left with ends.
    if (!state.processPiece(stereo + 2 * at, at, std::min(state.host.maxBlockFrames, frames - at), deadlineUs))
      return without(at);
  }
  state.gate.leaveBlock();
}

const std::string& Plugin::path() const { return state_->path; }

void Plugin::settle() {
  if (state_->working() && !state_->worker->settle(kBlockPatience)) state_->failHung();
}

bool Plugin::hung() const {
  state_->noticeHang();
  return state_->hung.load();
}

Problem Plugin::takeFailure() {
  state_->noticeHang();
  if (state_->working() || state_->failureTaken.exchange(true)) return {};
  return state_->failure();
}

bool Plugin::editorSize(int& width, int& height) {
  if (!state_->info.hasEditor) return false;
  abi::EditorRect* rect = nullptr;
  State::Control call(*state_);
  state_->dispatch(abi::effEditGetRect, 0, 0, &rect);
  if (!rect) return false;
  width = rect->right - rect->left;
  height = rect->bottom - rect->top;
  return true;
}

bool Plugin::openEditor(unsigned long x11Window) {
  if (!state_->info.hasEditor) return false;
  State::Control call(*state_);
  if (state_->editorOpen) return true;
  // What effEditOpen returns differs between plug-ins; none reports a failure
  // the same way, so an editor is taken as open once asked.
  state_->dispatch(abi::effEditOpen, 0, 0, reinterpret_cast<void*>(x11Window));
  state_->editorOpen = state_->working();
  return state_->editorOpen;
}

void Plugin::closeEditor() {
  State::Control call(*state_);
  if (!state_->editorOpen) return;
  state_->dispatch(abi::effEditClose);
  state_->editorOpen = false;
}

}  // namespace platform::plugins

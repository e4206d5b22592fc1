// A test instrument: a sine per held key at its equal-tempered pitch and an
// amplitude of velocity / 127 times the gain, both sides alike. Each event
// takes effect at its offset into the block; every event a block came with is
// kept for the tests to read. Its programs travel as chunks, and its editor
// is a bare X11 window.

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "tests/plugins/tiny_plugin.h"
#include "tests/plugins/tiny_plugin_probes.h"

namespace {

namespace abi = platform::plugins::abi;

constexpr int kGain = 0;
constexpr int kPrograms = 4;
constexpr int kParameters = 2;
constexpr int kMaxBlockEvents = 1024;

// The size every instance's editor reports and opens at; a test sets it.
std::atomic<std::int16_t> editorWidth{200};
std::atomic<std::int16_t> editorHeight{100};

// The events the block processed last came with.
TinyEvent lastEvents[kMaxBlockEvents];
int lastEventCount = 0;

// A program as its chunk carries it; the bank is the current program's index
// and then every program.
struct ProgramData {
  char name[abi::kMaxProgramNameLength];
  float values[kParameters];
};
struct BankData {
  std::int32_t current;
  ProgramData programs[kPrograms];
};

bool valid(const ProgramData& data) {
  for (float v : data.values)
    if (!(v >= 0 && v <= 1)) return false;
  return true;
}

class TinyInstrument final : public tiny::TinyPlugin {
 public:
  explicit TinyInstrument(abi::HostCallback host)
      : TinyPlugin(host, {"Tiny instrument",
                          abi::fourCharacters("SvIn"),
                          1,
                          abi::kFlagIsSynth | abi::kFlagHasEditor | abi::kFlagProgramChunks,
                          0,
                          2,
                          {{"Gain", 0.5f}, {"Shape", 0.0f}},
                          "Init",
                          kPrograms}) {}
  // An editor still open when it is closed stays open: closing it is the
  // host's part.

 private:
  struct Voice {
    bool sounding = false;
    double phase = 0;  // in cycles
    double step = 0;
    double amplitude = 0;
  };

  std::intptr_t dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt) override {
    switch (opcode) {
      case abi::effProcessEvents:
        receive(*static_cast<const abi::EventList<1>*>(ptr));
        return 1;
      case abi::effGetChunk:
        return chunk(index == 1, static_cast<void**>(ptr));
      case abi::effSetChunk:
        setChunk(index == 1, ptr, value);
        return 1;
      case abi::effEditGetRect:
        rect_ = {0, 0, editorHeight, editorWidth};
        *static_cast<abi::EditorRect**>(ptr) = &rect_;
        return 1;
      case abi::effEditOpen:
        return openEditor(reinterpret_cast<Window>(ptr));
      case abi::effEditClose:
        closeEditor();
        return 1;
      default:
        return TinyPlugin::dispatch(opcode, index, value, ptr, opt);
    }
  }

  // Render thread.
  void receive(const abi::EventList<1>& list) {
    abi::Event* const* events = list.events;
    for (int i = 0; i < list.numEvents && pendingCount_ < kMaxBlockEvents; ++i) {
      if (events[i]->type != abi::kMidiEventType) continue;
      const auto& midi = *reinterpret_cast<const abi::MidiEvent*>(events[i]);
      std::uint32_t message = 0;
      for (int b = 0; b < 3; ++b) message |= std::uint32_t{static_cast<unsigned char>(midi.midiData[b])} << (8 * b);
      pending_[pendingCount_++] = {midi.deltaFrames, message};
    }
  }

  // Render thread.
  void play(std::uint32_t message) {
    const std::uint32_t status = message & 0xf0;
    const int key = (message >> 8) & 0x7f;
    const int velocity = (message >> 16) & 0x7f;
    if (status == 0x90 && velocity > 0) {
      const double hertz = 440 * std::exp2((key - 69) / 12.0);
      voices_[key] = {true, 0, hertz / sampleRate(), velocity / 127.0};
    } else if (status == 0x80 || status == 0x90) {
      voices_[key].sounding = false;
    } else if (status == 0xb0 && key == 123) {
      for (Voice& voice : voices_) voice.sounding = false;
    }
  }

  // Render thread.
  void render(float**, float** outputs, int frames) override {
    std::copy(pending_, pending_ + pendingCount_, lastEvents);
    lastEventCount = pendingCount_;
    const double gain = value(kGain);
    int next = 0;
    for (int i = 0; i < frames; ++i) {
      for (; next < pendingCount_ && pending_[next].deltaFrames <= i; ++next) play(pending_[next].message);
      double sum = 0;
      for (Voice& voice : voices_) {
        if (!voice.sounding) continue;
        sum += voice.amplitude * std::sin(2 * std::numbers::pi * voice.phase);
        voice.phase += voice.step;
        if (voice.phase >= 1) voice.phase -= 1;
      }
      outputs[0][i] = outputs[1][i] = static_cast<float>(sum * gain);
    }
    for (; next < pendingCount_; ++next) play(pending_[next].message);
    pendingCount_ = 0;
  }

  ProgramData data(const Program& program) const {
    ProgramData data = {};
    // Zeros after the name: equal programs give equal chunks.
    std::memcpy(data.name, program.name, strnlen(program.name, sizeof data.name));
    std::copy(program.values.begin(), program.values.end(), data.values);
    return data;
  }

  void restore(Program& program, const ProgramData& data) {
    tiny::copyBounded(program.name, data.name, abi::kMaxProgramNameLength);
    program.values.assign(data.values, data.values + kParameters);
  }

  std::intptr_t chunk(bool program, void** out) {
    if (program) {
      const ProgramData current = data(programs_[program_]);
      chunk_.assign(reinterpret_cast<const char*>(&current), reinterpret_cast<const char*>(&current + 1));
    } else {
      BankData bank = {program_, {}};
      for (int i = 0; i < kPrograms; ++i) bank.programs[i] = data(programs_[i]);
      chunk_.assign(reinterpret_cast<const char*>(&bank), reinterpret_cast<const char*>(&bank + 1));
    }
    *out = chunk_.data();
    return static_cast<std::intptr_t>(chunk_.size());
  }

  // A chunk of the wrong size or with values out of range changes nothing.
  void setChunk(bool program, const void* bytes, std::intptr_t size) {
    if (program) {
      ProgramData data;
      if (size != sizeof data) return;
      std::memcpy(&data, bytes, sizeof data);
      if (valid(data)) restore(programs_[program_], data);
      return;
    }
    BankData bank;
    if (size != sizeof bank) return;
    std::memcpy(&bank, bytes, sizeof bank);
    if (bank.current < 0 || bank.current >= kPrograms) return;
    for (const ProgramData& data : bank.programs)
      if (!valid(data)) return;
    for (int i = 0; i < kPrograms; ++i) restore(programs_[i], bank.programs[i]);
    program_ = bank.current;
  }

  std::intptr_t openEditor(Window parent) {
    if (display_) return 1;
    display_ = XOpenDisplay(nullptr);
    if (!display_) return 0;
    // X has no empty windows: an editor that reports none still shows a pixel.
    const unsigned width = std::max<int>(editorWidth, 1);
    const unsigned height = std::max<int>(editorHeight, 1);
    window_ = XCreateSimpleWindow(display_, parent, 0, 0, width, height, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
    return 1;
  }

  void closeEditor() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    XCloseDisplay(display_);
    display_ = nullptr;
  }

  Voice voices_[128];
  TinyEvent pending_[kMaxBlockEvents];
  int pendingCount_ = 0;
  std::vector<char> chunk_;
  abi::EditorRect rect_ = {};
  Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace

TINY_EXPORT abi::Effect* VSTPluginMain(abi::HostCallback host) { return (new TinyInstrument(host))->effect(); }

TINY_EXPORT int tinyInstrumentLastEvents(TinyEvent* events, int capacity) {
  std::copy(lastEvents, lastEvents + std::clamp(capacity, 0, lastEventCount), events);
  return lastEventCount;
}

TINY_EXPORT void tinyInstrumentEditorSize(int width, int height) {
  editorWidth = static_cast<std::int16_t>(std::clamp(width, 0, 4000));
  editorHeight = static_cast<std::int16_t>(std::clamp(height, 0, 4000));
}

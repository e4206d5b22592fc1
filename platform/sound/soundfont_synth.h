#pragma once
// A SoundFont synthesiser with numbered MIDI channels, rendered as a source
// of the mixer. Its control calls may come from any thread. A send that
// answers an input waits in a queue for the render, which renders up to its
// frame and applies it there; the render never waits for a control call,
// and leaves the queue for the next block while one is under way.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/problem.h"
#include "platform/sound/sound_source.h"
#include "platform/sound/spsc_ring.h"
#include "platform/thread/render_gate.h"

namespace platform::sound {

class FluidInstance;

struct SoundfontPreset {
  int bank = 0;  // 128 for percussion kits
  int programme = 0;
  std::string name;
  friend bool operator==(const SoundfontPreset&, const SoundfontPreset&) = default;
};

struct SoundfontInfo {
  int presets = 0;
  std::vector<SoundfontPreset> presetHeaders;  // in file order
  std::uint64_t sampleBytes = 0;
  std::string name, copyright, comment;
};

// The texts, the presets and the sample data size an SF2 file declares;
// false when the file is no SF2 file.
bool readSoundfontInfo(const std::string& path, SoundfontInfo& info);

struct SoundingNote {
  int channel = 0;
  int key = 0;
  int velocity = 0;
  friend bool operator==(const SoundingNote&, const SoundingNote&) = default;
};

class SoundfontSynth final : public SoundSource {
 public:
  // Control thread: null with `error` set when the library refuses.
  static std::unique_ptr<SoundfontSynth> create(double sampleRate, int midiChannels, Problem& error);
  ~SoundfontSynth() override;

  int channels() const override { return 2; }
  // Render thread.
  void render(float* out, int frames) override;

  // Replaces the font; false with `error` set, and then no font is loaded.
  bool loadFont(const std::string& path, SoundfontInfo& info, Problem& error);
  void unloadFont();
  bool hasFont() const;
  // Whether a programme change to `programme` on `channel` finds a preset:
  // in the channel's bank, or in bank 0 where the synthesiser falls back.
  bool hasPreset(int channel, int programme) const;

  // The sends that follow, until the next call, answer an input that
  // arrived at `arrivedUs` (steady clock): each sounds a period after the
  // input's own frame, as the render clock places it. 0: they have no
  // moment, and take effect at once, or behind those still waiting.
  void answer(MicroTime arrivedUs);

  void noteOn(int channel, int key, int velocity);  // velocity 0 releases
  void programChange(int channel, int programme);
  void channelPressure(int channel, int value);
  void pitchBend(int channel, int value);  // 14 bits, 8192 the middle
  void bankSelect(int channel, int bank);
  void controlChange(int channel, int number, int value);
  void allSoundOff(int channel);
  void allNotesOff(int channel);
  void resetControllers(int channel);
  void setPitchBendRange(int channel, int semitones);

  // The keys held down or sustained, once each per channel.
  std::vector<SoundingNote> soundingNotes() const;
  int controller(int channel, int number) const;
  int programme(int channel) const;

 private:
  struct Send {
    enum Kind : std::uint8_t {
      noteOn,
      programChange,
      channelPressure,
      pitchBend,
      bankSelect,
      controlChange,
      allSoundOff,
      allNotesOff,
      resetControllers,
      pitchBendRange,
    };
    Kind kind;
    std::uint8_t channel;
    std::int16_t first, second;
    MicroTime arrivedUs;
  };

  explicit SoundfontSynth(std::unique_ptr<FluidInstance> fluid);
  void send(Send::Kind kind, int channel, int first = 0, int second = 0);
  void apply(const Send& send);  // into the library

  std::unique_ptr<FluidInstance> fluid_;
  // Keeps the render out of the library while a control thread is in it.
  mutable RenderGate gate_;
  std::mutex sendMutex_;  // the control threads' side of the queue
  MicroTime answering_ = 0;
  SpscRing<Send> queue_;
  std::uint64_t queued_ = 0;               // under sendMutex_
  std::atomic<std::uint64_t> applied_{0};  // by the render, of those queued
};

}  // namespace platform::sound

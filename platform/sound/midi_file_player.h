#pragma once
// A standard MIDI file played on a synthesiser of its own, so that the
// file's programmes never change the channels of the live synthesiser. The
// player runs inside the render, in step with the audio, and hands each
// event it plays to a sink.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/problem.h"
#include "platform/sound/sound_source.h"

namespace platform::sound {

class FluidInstance;

// A channel message of the file: the status with its channel, and its two
// data values (a pitch bend's 14-bit value in data1).
struct MidiFileEvent {
  std::uint8_t status = 0;
  int data1 = 0;
  int data2 = 0;
};

class MidiFilePlayer final : public SoundSource {
 public:
  // Render thread: never blocks or allocates.
  using EventSink = void (*)(void* context, const MidiFileEvent& event);

  // Control thread: the file and, when `soundfont` is not empty, the font
  // (a font that fails to load leaves the file silent). Null with `error`
  // set when the file cannot be read or is no MIDI file.
  static std::unique_ptr<MidiFilePlayer> open(const std::string& path, const std::string& soundfont, double sampleRate,
                                              Problem& error);
  ~MidiFilePlayer() override;

  int channels() const override { return 2; }
  // Control thread, before start: a fixed tempo in place of the file's.
  bool setTempo(int microsecondsPerQuarter);
  // Control thread, before start.
  void setEventSink(EventSink sink, void* context);
  // Control thread: starts the file. Its first events are played here, so
  // that the file is parsed off the render thread; the sink gets them at the
  // first render. False with `error` set when the file holds no music.
  bool start(Problem& error);
  // Render thread.
  void render(float* out, int frames) override;

 private:
  struct State;
  explicit MidiFilePlayer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::sound

#pragma once
// A keyboard on a JACK server: a client of the benchmark's own that plays
// MIDI messages at the frames it is given.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/raw_jack_client.h"

struct Note {
  jack_nframes_t frame;
  std::uint8_t bytes[3];
};
constexpr std::size_t kNotes = 16384;

// The keyboard: plays its notes at their frames and keeps the frame each
// one went out on.
class Sender {
 public:
  Sender() {
    out_ = client_.addPort("out", JackPortIsOutput);
    ok_ = out_ && client_.activate(*this);
  }
  bool ok() const { return ok_; }
  jack_nframes_t sampleRate() const { return client_.sampleRate(); }
  std::uint32_t xruns() const { return client_.xruns(); }
  bool connect(const std::string& from, const std::string& to) { return client_.connect(from, to); }

  // `notes` carry their gap in frames after the one before; the first
  // counts from the next cycle's start. Returns at once.
  void play(const std::vector<Note>& notes) {
    count_ = std::min(notes.size(), kNotes);
    std::copy_n(notes.begin(), count_, notes_.begin());
    written_ = 0;
    started_ = false;
    armed_.store(true, std::memory_order_release);
  }
  bool done() const { return !armed_.load(std::memory_order_acquire); }
  // Once done(): the note with the absolute frame it went out on.
  const Note& note(std::size_t i) const { return notes_[i]; }

  // JACK's process thread; never waits.
  void process(jack_nframes_t frames, jack_nframes_t cycleStart) {
    void* buffer = jack_port_get_buffer(out_, frames);
    jack_midi_clear_buffer(buffer);
    if (!armed_.load(std::memory_order_acquire)) return;
    if (!started_) {
      due_ = cycleStart + frames + notes_[0].frame;
      started_ = true;
    }
    for (; written_ < count_; ++written_) {
      auto offset = static_cast<std::int32_t>(due_ - cycleStart);
      if (offset >= static_cast<std::int32_t>(frames)) break;
      // Only a cycle the server skipped leaves a note behind its frame.
      offset = std::max(offset, 0);
      notes_[written_].frame = cycleStart + static_cast<jack_nframes_t>(offset);
      jack_midi_event_write(buffer, static_cast<jack_nframes_t>(offset), notes_[written_].bytes, 3);
      if (written_ + 1 < count_) due_ += notes_[written_ + 1].frame;
    }
    if (written_ == count_) armed_.store(false, std::memory_order_release);
  }

 private:
  jack_port_t* out_ = nullptr;
  bool ok_ = false;
  // The benchmark thread's until armed, the process callback's while armed.
  std::array<Note, kNotes> notes_{};
  std::size_t count_ = 0;
  bool started_ = false;
  jack_nframes_t due_ = 0;
  std::size_t written_ = 0;
  std::atomic<bool> armed_{false};
  RawClient client_{"bench-sender"};
};

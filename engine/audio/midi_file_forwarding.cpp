/*
 * Carries a MIDI file's events from the player's callback to the output ports through a ring, a
 * semaphore and one thread. onSynthMidiEvent tags each event with its file's id and pushes it;
 * Forwarder pops it, drops it unless the id is the current forwardedFile, then sends it, notes
 * transposed. Starting or stopping a file comes down to an atomic store of that id: the thread
 * notices the change itself and ends the notes it counted as sounding. forwardMidiFile must come
 * before the player's first events, since those popped earlier are dropped.
 */
#include "engine/audio/midi_file_forwarding.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <semaphore>
#include <utility>

#include "engine/midi/channel_messages.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/port_numbers.h"
#include "engine/numeric_helpers.h"
#include "engine/worker_thread.h"
#include "platform/sound/spsc_ring.h"

namespace sound = platform::sound;

namespace {
struct ForwardedEvent {
  unsigned file = 0;
  sound::MidiFileEvent event;
};

constexpr std::size_t kForwardCapacity = 4096;
sound::SpscRing<ForwardedEvent> forwardRing(kForwardCapacity);
std::counting_semaphore<> forwardWake(0);
std::atomic<bool> forwardWakePending{false};
// The file whose events go out, 0 none; a new file or a stop changes it.
std::atomic<unsigned> forwardedFile{0};
std::atomic<unsigned> forwardedFileCounter{0};
std::atomic<int> midiFileTranspose{0};

// Every port but the synthesiser, which already plays the file.
void forward(MidiMsg msg) { sendMidi(msg, 0, kAllPortsButSynth); }

MidiMsg controllerForwarded(int channel, int number, int value) {
  switch (number) {
    case 0:
    case 1:
    case 5:
    case 7:
    case 10:
    case 11:
    case 64:
    case 65:
    case 84:
    case 91:
    case 93:
    case 126:
    case 127:
      return makeMidiMsg(0xB0 | channel, number, value);
    default:
      return 0;
  }
}

class Forwarder {
 public:
  // Forwarding thread.
  void drain() {
    ForwardedEvent item;
    while (forwardRing.pop(item)) {
      releaseIfStale();
      if (item.file != forwardedFile.load(std::memory_order_acquire)) continue;
      if (item.file != file_) {
        file_ = item.file;
        // 127/127 selects no parameter, so a data entry in the new file does nothing until the
        // file selects one itself.
        rpn_.fill({127, 127});
      }
      send(item.event);
      // A stop between the check and the send: what this note-on started
      // would outlive the silence the stop sent.
      releaseIfStale();
    }
    // With an empty ring the loop above never runs, so a stop followed by no events ends its notes
    // here, at the next wake or 20 ms timeout.
    releaseIfStale();
  }

 private:
  void send(const sound::MidiFileEvent& event) {
    const int channel = event.status & 15;
    switch (event.status >> 4) {
      case 8:
      case 9: {
        int pitch = clampInt(event.data1 + midiFileTranspose.load(std::memory_order_relaxed), 1, 127);
        bool on = event.status >> 4 == 9 && event.data2 > 0;
        // A count, not a flag: with a shift of 12, notes 120 and 125 both clamp to 127, and each
        // needs its own note-off.
        int& held = sounding_[channel][pitch];
        if (on) {
          ++held;
          forward(makeMidiMsg(0x90 | channel, pitch, event.data2));
        } else {
          if (held > 0) --held;
          forward(makeMidiMsg(0x80 | channel, pitch, 0));
        }
        break;
      }
      case 0xB:
        control(channel, event.data1, event.data2);
        break;
      case 0xC:
        forward(makeMidiMsg(0xC0 | channel, event.data1, 0));
        break;
      case 0xD:
        forward(makeMidiMsg(0xD0 | channel, event.data1, 0));
        break;
      case 0xE:
        // data1 holds the whole 14-bit bend, sent low seven bits first: 8192 becomes 0 and 64.
        forward(makeMidiMsg(0xE0 | channel, event.data1 & 127, (event.data1 >> 7) & 127));
        break;
      default:
        break;
    }
  }

  void control(int channel, int number, int value) {
    if (number == 101 || number == 100) {
      (number == 101 ? rpn_[channel].first : rpn_[channel].second) = value;
      return;
    }
    // Data entry counts only while parameter 0/0, the pitch bend range, is selected; for another
    // parameter it falls through to controllerForwarded, which drops it.
    if (number == 6 && rpn_[channel] == std::pair{0, 0}) {
      sendPitchBendRange(channel, value);
      return;
    }
    if (MidiMsg msg = controllerForwarded(channel, number, value)) forward(msg);
  }

  // Ends the notes a stopped or replaced file left sounding on the ports.
  void releaseIfStale() {
    if (file_ == 0 || file_ == forwardedFile.load(std::memory_order_acquire)) return;
    for (int channel = 0; channel < 16; ++channel)
      for (int pitch = 0; pitch < 128; ++pitch)
        for (int& held = sounding_[channel][pitch]; held > 0; --held) forward(makeMidiMsg(0x80 | channel, pitch, 0));
    file_ = 0;
  }

  unsigned file_ = 0;
  std::array<std::array<int, 128>, 16> sounding_{};
  std::array<std::pair<int, int>, 16> rpn_{};
};

WorkerThread forwardingThread;

void startForwarding() {
  if (forwardingThread.running()) return;
  forwardingThread.run([](const platform::StopFlag& stop) {
    Forwarder forwarder;
    while (!stop.requested()) {
      forwardWake.try_acquire_for(std::chrono::milliseconds(20));
      // Cleared before the drain, so an event pushed after the ring is found empty releases the
      // semaphore again instead of waiting for the timeout.
      forwardWakePending = false;
      forwarder.drain();
    }
  });
}
}  // namespace

unsigned newForwardedFileId() {
  unsigned id = 0;
  while (id == 0) id = forwardedFileCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  return id;
}

void onSynthMidiEvent(void* context, const sound::MidiFileEvent& event) {
  auto file = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(context));
  forwardRing.push({file, event});
  if (!forwardWakePending.exchange(true)) forwardWake.release();
}

void forwardMidiFile(unsigned id, int transposition) {
  midiFileTranspose = transposition;
  startForwarding();
  // Stored last, so a thread that sees the new id also sees its transposition.
  forwardedFile = id;
}

void stopForwardingMidiFile() { forwardedFile = 0; }

void stopMidiFileForwarding() { forwardingThread.stop(); }

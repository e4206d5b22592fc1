/*
 * Plays and records three-byte MIDI events from JACK's process callback, while the test thread
 * hands over work and reads results without locks. play fills the queue and raises armed_; the
 * callback writes each event in the cycle its frame falls in, then lowers armed_ to give the queue
 * back. Arriving events are appended to a fixed array whose atomic count tells readers how much of
 * it is complete. reaches builds on both halves to find out whether a connection carries notes
 * yet.
 */
#include "tests/support/jack_peer.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

JackPeer::JackPeer(const std::string& name) : name_(name) {
  client_ = jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), nullptr);
  if (!client_) return;
  out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client_, &JackPeer::process, this);
  if (!out_ || !in_ || jack_activate(client_) != 0) {
    jack_client_close(client_);
    client_ = nullptr;
  }
}

JackPeer::~JackPeer() {
  if (client_) jack_client_close(client_);
}

jack_nframes_t JackPeer::period() const { return client_ ? jack_get_buffer_size(client_) : 0; }

int JackPeer::process(jack_nframes_t frames, void* self) {
  auto& peer = *static_cast<JackPeer*>(self);
  // Absolute frame of this cycle's start; JACK gives event times as offsets from it.
  jack_nframes_t start = jack_last_frame_time(peer.client_);

  void* in = jack_port_get_buffer(peer.in_, frames);
  std::uint32_t count = jack_midi_get_event_count(in);
  for (std::uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    std::size_t at = peer.receivedCount_.load(std::memory_order_relaxed);
    // Once the record is full, further events are dropped, as nothing may be allocated here.
    if (jack_midi_event_get(&event, in, i) != 0 || at >= kCapacity) continue;
    Event& got = peer.received_[at];
    got.frame = start + event.time;
    // Bytes a shorter message lacks read as zero; a longer message is cut to three.
    std::memset(got.bytes, 0, sizeof got.bytes);
    std::memcpy(got.bytes, event.buffer, std::min<std::size_t>(event.size, sizeof got.bytes));
    // Published only after the entry is filled, so a reader that sees the new count also sees the
    // whole event.
    peer.receivedCount_.store(at + 1, std::memory_order_release);
  }

  void* out = jack_port_get_buffer(peer.out_, frames);
  jack_midi_clear_buffer(out);
  if (!peer.armed_.load(std::memory_order_acquire)) return 0;
  // The first cycle after arming fixes the origin that the events' relative frames are counted
  // from.
  if (!peer.baseSet_) {
    peer.base_ = start;
    peer.baseSet_ = true;
  }
  std::size_t next = peer.written_.load(std::memory_order_relaxed);
  while (next < peer.playCount_) {
    Event& event = peer.toPlay_[next];
    // Signed, so that an overdue event comes out negative. With base 1000 and 256 frames a cycle,
    // an event at 300 has offset 300 and waits; the next cycle starts at 1256 and writes it at 44.
    auto offset = static_cast<std::int32_t>(peer.base_ + event.frame - start);
    if (offset >= static_cast<std::int32_t>(frames)) break;
    // An overdue event goes out at the start of this cycle, and the frame really used replaces the
    // relative one for play to return.
    event.frame = start + static_cast<jack_nframes_t>(std::max(offset, 0));
    jack_midi_event_write(out, event.frame - start, event.bytes, 3);
    ++next;
  }
  peer.written_.store(next, std::memory_order_release);
  // From here the queue belongs to the test thread again, so the callback touches it no more.
  if (next == peer.playCount_) peer.armed_.store(false, std::memory_order_release);
  return 0;
}

std::vector<JackPeer::Event> JackPeer::play(const std::vector<Event>& events) {
  // Events beyond the capacity are left out of both the playing and the result.
  playCount_ = std::min(events.size(), kCapacity);
  std::copy_n(events.begin(), playCount_, toPlay_.begin());
  written_.store(0, std::memory_order_relaxed);
  baseSet_ = false;
  armed_.store(true, std::memory_order_release);
  while (armed_.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return {toPlay_.begin(), toPlay_.begin() + playCount_};
}

std::vector<JackPeer::Event> JackPeer::received() const {
  std::size_t count = receivedCount_.load(std::memory_order_acquire);
  return {received_.begin(), received_.begin() + count};
}

void JackPeer::clearReceived() { receivedCount_.store(0, std::memory_order_release); }

bool JackPeer::waitReceived(std::size_t count, int limitMs) const {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (receivedCount_.load(std::memory_order_acquire) < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool JackPeer::reaches(JackPeer& listener) {
  // Its own note, not any message: a player that starts sends controllers
  // of its own while it still lets no key through.
  const auto probeHeard = [&listener] {
    // The mask drops the channel, so the probe counts on any of the sixteen.
    for (const Event& event : listener.received())
      if ((event.bytes[0] & 0xF0) == 0x90 && event.bytes[1] == kProbeKey) return true;
    return false;
  };
  for (int attempt = 0; attempt < 50; ++attempt) {
    play({{0, {0x90, kProbeKey, 100}}, {1, {0x80, kProbeKey, 0}}});
    // Waits up to about 200 ms for the note before the next attempt plays it again.
    for (int wait = 0; wait < 20 && !probeHeard(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (probeHeard()) {
      // Notes of an earlier attempt may still be on their way, late on a
      // loaded machine: the record is cleared once the listener is quiet.
      std::size_t heard = 0;
      // Ends when 100 ms bring nothing new, or after ten rounds.
      for (int wait = 0; wait < 10 && listener.received().size() != heard; ++wait) {
        heard = listener.received().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      listener.clearReceived();
      return true;
    }
  }
  return false;
}

#pragma once
// Another JACK client, as a keyboard and a synthesiser would be: it plays
// messages at exact frames on its port "out" and records the frame of each
// message its port "in" receives. Frames are JACK's absolute frame times.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class JackPeer {
 public:
  struct Event {
    jack_nframes_t frame;
    std::uint8_t bytes[3];
  };

  explicit JackPeer(const std::string& name);
  ~JackPeer();
  JackPeer(const JackPeer&) = delete;
  JackPeer& operator=(const JackPeer&) = delete;
  bool ok() const { return client_ != nullptr; }
  std::string outName() const { return name_ + ":out"; }
  std::string inName() const { return name_ + ":in"; }
  jack_nframes_t period() const;

  // Plays `events`, their frames counted from the start of the next cycle;
  // returns once all are written, with their absolute frames.
  std::vector<Event> play(const std::vector<Event>& events);
  std::vector<Event> received() const;
  void clearReceived();
  // True once `count` messages have arrived, within the limit.
  bool waitReceived(std::size_t count, int limitMs = 5000) const;
  // A connection goes live some cycles after it is made: plays a note again
  // until `listener` hears it, then forgets what it heard. False when it
  // never does.
  bool reaches(JackPeer& listener);
  // The key `reaches` plays, which tests leave out of what they count.
  static constexpr int kProbeKey = 1;

 private:
  static constexpr std::size_t kCapacity = 16384;
  static int process(jack_nframes_t frames, void* self);

  std::string name_;
  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;

  // Owned by the test thread until `armed`, by the process callback until
  // `written` reaches the count.
  std::array<Event, kCapacity> toPlay_{};
  std::size_t playCount_ = 0;
  std::atomic<bool> armed_{false};
  jack_nframes_t base_ = 0;
  bool baseSet_ = false;
  std::atomic<std::size_t> written_{0};

  std::array<Event, kCapacity> received_{};
  std::atomic<std::size_t> receivedCount_{0};
};

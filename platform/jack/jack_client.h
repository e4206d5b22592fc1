#pragma once
// The process's one client of a JACK server, "Sorvalinte", which carries
// the MIDI ports and the audio device together: the MIDI input, the audio
// and the MIDI output of a cycle run in one process callback, in that
// order, on the cycle's own frames.
//
// A server that stops (or drops the client) leaves the client stopped: no
// JACK call reaches it any more, not even its close (libjack frees the
// clients of a stopped server itself when the process next opens one), and
// the next join opens a new client on whatever server answers then.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock/arrival_frames.h"
#include "platform/clock/clock.h"
#include "platform/clock/cycle_moment.h"
#include "platform/jack/cycle_anchor.h"

namespace platform::jack {

struct Cycle {
  jack_nframes_t firstFrame;
  jack_nframes_t frames;
  MicroTime firstFrameUs;  // the moment the cycle's inputs are stamped by
  MicroTime deadlineUs;    // a period after the callback began: its work is due
};

// A part of each cycle's work. JACK's process thread: never blocks, waits
// for no lock, allocates nothing.
class CycleStage {
 public:
  virtual ~CycleStage() = default;
  virtual void runCycle(const Cycle& cycle) = 0;
};

enum class StageSlot { midiInput, audio, midiOutput };

class JackClient : public std::enable_shared_from_this<JackClient> {
 public:
  // Any thread but JACK's: the client of the default server
  // (JACK_DEFAULT_SERVER), opened when there is none yet or the last one's
  // server has stopped; never starts a server, and gives up on one that
  // does not answer within seconds. Null when no server answers. The
  // client closes once no one holds it, within kCallPatience.
  static std::shared_ptr<JackClient> join();

  JackClient(const JackClient&) = delete;
  JackClient& operator=(const JackClient&) = delete;

  // Once stopped, nothing may call JACK with it.
  jack_client_t* handle() const { return client_; }
  bool stopped() const { return stopped_.load(); }
  // "client:", the start of our own ports' names.
  const std::string& portPrefix() const { return portPrefix_; }
  double sampleRate() const { return sampleRate_; }
  jack_nframes_t periodFrames() const;

  // Publishes `stage` in `slot`, in place of what the slot held.
  void setStage(StageSlot slot, CycleStage* stage);
  // Empties `slot` if it still holds `stage`; returns true once the
  // callback no longer runs it. A cycle still running after `patience` has
  // hung in one of its stages: the client is then stopped for good and
  // never freed (the hung stage may come back to it one day), and false
  // returned.
  bool removeStage(StageSlot slot, CycleStage* stage, std::chrono::milliseconds patience = kPatience);
  // Returns once the cycle under way, if any, has ended; false, with the
  // client stopped for good, when it has hung for `patience`.
  bool waitForCycleEnd(std::chrono::milliseconds patience = kPatience);
  // Stops the client for good, without a word to JACK, and never frees it:
  // for one that a hung call (a render, a server that does not answer) may
  // still come back to.
  void letGo();
  // Any thread: whether another client's port has left the server since
  // the last call.
  bool takePortLeft() { return portLeft_.exchange(false); }

  // Any thread; never blocks.
  int xruns() const { return xruns_.load(std::memory_order_relaxed); }
  std::uint32_t takeLongestCycleMicros() { return longestCycleMicros_.exchange(0); }
  // The steady clock against the frames, by the latest cycle's placement.
  MicroTime frameMicros(jack_nframes_t frame) const;
  jack_nframes_t microsFrame(MicroTime steady) const;
  // The frames of the MIDI inputs handed over last.
  ArrivalFrames& arrivals() { return arrivals_; }

  static constexpr std::chrono::milliseconds kPatience{250};
  // A call to the server that has not returned within this has hung.
  static constexpr std::chrono::milliseconds kCallPatience{2000};

 private:
  JackClient() = default;
  bool open();
  // The last holder's: the close is waited for kCallPatience at most.
  static void close(JackClient* client);
  static int process(jack_nframes_t frames, void* self);
  static int xrun(void* self);
  static void portRegistered(jack_port_id_t, int registered, void* self);

  jack_client_t* client_ = nullptr;
  std::string portPrefix_;
  double sampleRate_ = 0;
  std::atomic<bool> stopped_{false};
  std::array<std::atomic<CycleStage*>, 3> stages_{};
  std::atomic<bool> portLeft_{false};
  std::atomic<bool> inProcess_{false};
  std::atomic<int> xruns_{0};
  std::atomic<std::uint32_t> longestCycleMicros_{0};
  CycleMoment cycleMoment_{48000};  // the process thread's; set as the client opens
  CycleAnchor anchor_;
  ArrivalFrames arrivals_;
};

}  // namespace platform::jack

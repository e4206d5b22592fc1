/*
 * Shares one JACK client among its users and runs their stages in its process callback. join opens
 * the client when none is usable; open sets the fields the callbacks read, registers the callbacks
 * and then activates. Each cycle places its first frame in time, updates the anchor and runs the
 * published stages. stopped_ ties the ends together: close, letGo and the server's shutdown each
 * exchange it, and whichever turns it true first settles what happens to the client.
 */
#include "platform/jack/jack_client.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/jack/server_stop.h"
#include "platform/thread/call_within.h"
#include "platform/thread/keep_forever.h"

namespace platform::jack {

namespace {

constexpr const char* kClientName = "Sorvalinte";
// A server whose previous client was killed may keep an open waiting for
// minutes: the start of the program does not wait for it.
constexpr auto kOpenPatience = std::chrono::seconds(5);

// An open that does not return in time is left to its own thread, which
// closes what it opens after all.
jack_client_t* openWithin(std::chrono::milliseconds patience) {
  struct Attempt {
    std::mutex mutex;
    std::condition_variable done;
    bool returned = false;
    bool abandoned = false;
    jack_client_t* client = nullptr;
  };
  // Shared by both threads, so the state outlives whichever of them finishes with it first.
  auto attempt = std::make_shared<Attempt>();
  std::thread([attempt] {
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, nullptr);
    std::lock_guard lock(attempt->mutex);
    if (attempt->abandoned) {
      if (client) jack_client_close(client);
      return;
    }
    attempt->client = client;
    attempt->returned = true;
    attempt->done.notify_all();
  }).detach();
  std::unique_lock lock(attempt->mutex);
  if (attempt->done.wait_for(lock, patience, [&] { return attempt->returned; })) return attempt->client;
  // Set under the mutex the opening thread checks it under, so exactly one side ends up with the
  // client: the caller when it returned in time, otherwise that thread, which closes it.
  attempt->abandoned = true;
  return nullptr;
}

void raiseToMax(std::atomic<std::uint32_t>& value, std::uint32_t candidate) {
  std::uint32_t seen = value.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once the stored value is at least candidate.
  while (candidate > seen && !value.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
  }
}

std::mutex joinMutex;
// Closed once no one uses it.
std::weak_ptr<JackClient> joined;

}  // namespace

std::shared_ptr<JackClient> JackClient::join() {
  // Held through the open, so two callers cannot open two clients; the second may have to wait out
  // kOpenPatience first.
  std::lock_guard lock(joinMutex);
  if (std::shared_ptr<JackClient> client = joined.lock(); client && !client->stopped()) return client;
  std::shared_ptr<JackClient> client(new JackClient, &JackClient::close);
  // On failure client_ is null, so the deleter frees the object without calling JACK.
  if (!client->open()) return nullptr;
  joined = client;
  return client;
}

bool JackClient::open() {
  client_ = openWithin(kOpenPatience);
  if (!client_) return false;
  portPrefix_ = std::string(jack_get_client_name(client_)) + ":";
  sampleRate_ = jack_get_sample_rate(client_);
  cycleMoment_ = CycleMoment(sampleRate_);
  // Until the first cycle runs.
  anchor_.set(jack_frame_time(client_), steadyMicros());
  watchServerStop(client_, stopped_);
  jack_set_process_callback(client_, &JackClient::process, this);
  jack_set_xrun_callback(client_, &JackClient::xrun, this);
  jack_set_port_registration_callback(client_, &JackClient::portRegistered, this);
  if (jack_activate(client_) != 0) {
    jack_client_close(client_);
    client_ = nullptr;
    return false;
  }
  return true;
}

void JackClient::close(JackClient* client) {
  jack_client_t* handle = client->client_;
  // A server that hangs holds the close: the client is left to it, with
  // the callbacks it may still run.
  if (handle && !client->stopped_.exchange(true) &&
      !callWithin(kCallPatience, [handle] { jack_client_close(handle); })) {
    keepForever(std::unique_ptr<JackClient>(client));
    return;
  }
  delete client;
}

jack_nframes_t JackClient::periodFrames() const { return stopped() ? 0 : jack_get_buffer_size(client_); }

void JackClient::setStage(StageSlot slot, CycleStage* stage) { stages_[static_cast<std::size_t>(slot)].store(stage); }

bool JackClient::removeStage(StageSlot slot, CycleStage* stage, std::chrono::milliseconds patience) {
  // The slot is emptied before inProcess_ is read, while process sets inProcess_ before it reads
  // the slots. With sequentially consistent atomics, a cycle either finds the slot empty or is
  // seen running here; weaker ordering could miss both.
  stages_[static_cast<std::size_t>(slot)].compare_exchange_strong(stage, nullptr);
  return waitForCycleEnd(patience);
}

bool JackClient::waitForCycleEnd(std::chrono::milliseconds patience) {
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  while (inProcess_.load()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      letGo();
      return false;
    }
    std::this_thread::yield();
  }
  return true;
}

void JackClient::letGo() {
  if (!stopped_.exchange(true)) keepForever(shared_from_this());
}

MicroTime JackClient::frameMicros(jack_nframes_t frame) const {
  return anchor_.last().momentOf(frame, sampleRate_ / 1e6);
}

jack_nframes_t JackClient::microsFrame(MicroTime steady) const {
  return anchor_.last().frameAt(steady, sampleRate_ / 1e6);
}

int JackClient::process(jack_nframes_t frames, void* self) {
  auto& client = *static_cast<JackClient*>(self);
  const MicroTime start = steadyMicros();
  client.inProcess_.store(true);
  const jack_nframes_t first = jack_last_frame_time(client.client_);
  const MicroTime placed = client.cycleMoment_.place(first, start);
  client.anchor_.set(first, placed);
  // The deadline counts from the callback's start, not from the placed moment: 256 frames at 48000
  // Hz give start + 5333 µs.
  const Cycle cycle{first, frames, placed, start + std::llround(frames * 1e6 / client.sampleRate_)};
  // Array order is the enumerators' order, so reordering StageSlot would reorder the work of a
  // cycle.
  for (auto& stage : client.stages_)
    if (CycleStage* running = stage.load()) running->runCycle(cycle);
  client.inProcess_.store(false);
  raiseToMax(client.longestCycleMicros_, static_cast<std::uint32_t>(steadyMicros() - start));
  return 0;
}

int JackClient::xrun(void* self) {
  static_cast<JackClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// JACK's notification thread: hands the news over, never waits.
void JackClient::portRegistered(jack_port_id_t, int registered, void* self) {
  if (!registered) static_cast<JackClient*>(self)->portLeft_.store(true);
}

}  // namespace platform::jack

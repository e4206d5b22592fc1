#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A client of the benchmark's own; closing it, first of its owner's
// members to end, stops its process callback.
class RawClient {
 public:
  explicit RawClient(const char* name)
      : client_(jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), nullptr)) {}
  ~RawClient() {
    if (client_) jack_client_close(client_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  jack_port_t* addPort(const char* name, unsigned long flags, const char* type = JACK_DEFAULT_MIDI_TYPE) {
    return client_ ? jack_port_register(client_, name, type, flags, 0) : nullptr;
  }
  // From then on owner.process(frames, cycleStart) runs on JACK's process
  // thread.
  template <typename Owner>
  bool activate(Owner& owner) {
    owner_ = &owner;
    process_ = [](void* owner, jack_nframes_t frames, jack_nframes_t cycleStart) {
      static_cast<Owner*>(owner)->process(frames, cycleStart);
    };
    return client_ && jack_set_process_callback(client_, &RawClient::onProcess, this) == 0 &&
           jack_set_xrun_callback(client_, &RawClient::onXrun, this) == 0 && jack_activate(client_) == 0;
  }
  bool connect(const std::string& from, const std::string& to) {
    return client_ && jack_connect(client_, from.c_str(), to.c_str()) == 0;
  }
  // The names of the ports of `type` whose names match `pattern`.
  std::vector<std::string> ports(const char* pattern, const char* type) const {
    std::vector<std::string> names;
    if (const char** found = client_ ? jack_get_ports(client_, pattern, type, 0) : nullptr) {
      for (const char** name = found; *name; ++name) names.emplace_back(*name);
      jack_free(found);
    }
    return names;
  }
  jack_nframes_t sampleRate() const { return jack_get_sample_rate(client_); }
  // Cycles the server ran late, as every client is told.
  std::uint32_t xruns() const { return xruns_.load(std::memory_order_relaxed); }

 private:
  // JACK's process thread.
  static int onProcess(jack_nframes_t frames, void* self) {
    auto& client = *static_cast<RawClient*>(self);
    client.process_(client.owner_, frames, jack_last_frame_time(client.client_));
    return 0;
  }
  // JACK's notification thread.
  static int onXrun(void* self) {
    static_cast<RawClient*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }

  jack_client_t* client_;
  void* owner_ = nullptr;
  void (*process_)(void* owner, jack_nframes_t frames, jack_nframes_t cycleStart) = nullptr;
  std::atomic<std::uint32_t> xruns_{0};
};

#pragma once
// A JACK client that listens to another client's audio outputs, as a
// mixing desk would: the energy it hears, summed over its two inputs.

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <string>

class JackListener {
 public:
  explicit JackListener(const std::string& name);
  ~JackListener();
  JackListener(const JackListener&) = delete;
  JackListener& operator=(const JackListener&) = delete;
  bool ok() const { return client_ != nullptr; }

  // Connects the audio outputs of the client whose name begins with
  // `client` to the two inputs; false when it has none.
  bool listenTo(const std::string& client);
  // The root mean square of what was heard since the last call.
  double takeRms();

 private:
  static int process(jack_nframes_t frames, void* self);

  jack_client_t* client_ = nullptr;
  jack_port_t* in_[2] = {nullptr, nullptr};
  std::atomic<double> energy_{0};
  std::atomic<long> samples_{0};
};

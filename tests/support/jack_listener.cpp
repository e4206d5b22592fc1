/*
 * Adds up the energy of the samples reaching two JACK inputs and turns it into a level on request.
 * The process callback adds to two atomics on JACK's thread and takeRms empties them from the
 * caller's, so neither waits on a lock. Nothing arrives until listenTo has connected the inputs,
 * and a failed construction leaves client_ null.
 */
#include "tests/support/jack_listener.h"

JackListener::JackListener(const std::string& name) {
  client_ = jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), nullptr);
  if (!client_) return;
  in_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  in_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  // JACK takes a process callback only while the client is inactive, so this comes before
  // jack_activate.
  jack_set_process_callback(client_, &JackListener::process, this);
  if (!in_[0] || !in_[1] || jack_activate(client_) != 0) {
    jack_client_close(client_);
    client_ = nullptr;
  }
}

JackListener::~JackListener() {
  if (client_) jack_client_close(client_);
}

bool JackListener::listenTo(const std::string& client) {
  // A second client of one program gets a numbered name.
  const char** ports = jack_get_ports(client_, ("^" + client).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  if (!ports) return false;
  int connected = 0;
  for (int i = 0; ports[i] && i < 2; ++i)
    connected += jack_connect(client_, ports[i], jack_port_name(in_[i])) == 0 ? 1 : 0;
  jack_free(ports);
  return connected > 0;
}

double JackListener::takeRms() {
  double energy = energy_.exchange(0);
  long samples = samples_.exchange(0);
  return samples > 0 ? std::sqrt(energy / static_cast<double>(samples)) : 0;
}

int JackListener::process(jack_nframes_t frames, void* self) {
  auto& listener = *static_cast<JackListener*>(self);
  double energy = 0;
  for (jack_port_t* port : listener.in_) {
    const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
    for (jack_nframes_t i = 0; i < frames; ++i) energy += double{samples[i]} * samples[i];
  }
  listener.energy_.fetch_add(energy);
  // Both inputs count: with 0.5 throughout on one and silence on the other, 256 frames add energy
  // 64 and 512 samples, an RMS of about 0.354.
  listener.samples_.fetch_add(2 * static_cast<long>(frames));
  return 0;
}

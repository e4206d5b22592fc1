#pragma once
// A JACK server that stops under one of our clients: the client's shutdown
// callback, which may only set a flag, hands the news to a thread of this
// layer's, which tells the listener.

#include <jack/types.h>

#include <atomic>
#include <functional>

namespace platform::jack {

// From now on `listener` runs on the notice thread once for each stop
// (the clients of one server hear of it within moments of each other: one
// notice for them all); the one it replaces no longer runs once this
// returns. Null: no one listens.
void setServerStopListener(std::function<void()> listener);

// Before `client` is activated: when its server stops (or drops it),
// `stopped` becomes true and the listener hears of it, unless `stopped` was
// already true (the client closing or let go of). `stopped` must outlive
// the client.
void watchServerStop(jack_client_t* client, std::atomic<bool>& stopped);

}  // namespace platform::jack

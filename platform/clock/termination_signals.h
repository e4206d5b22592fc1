#pragma once
// SIGINT, SIGTERM and SIGHUP, caught on a thread of their own so that the
// handler may take locks and close devices, which a signal handler may not.

#include <functional>

namespace platform {

// Blocks the three signals in the calling thread and every thread it starts
// afterwards (call it before starting any), then runs `handler` on a
// dedicated thread when one arrives; once the handler returns, or after a
// second and a half when it does not, the signal's default action ends the
// process. Returns false when the thread cannot be
// started. Installs at most once per process.
bool installTerminationHandler(std::function<void()> handler);

}  // namespace platform

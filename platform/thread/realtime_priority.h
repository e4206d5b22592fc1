#pragma once

#include <thread>

namespace platform {

// Asks for real-time (FIFO) scheduling of `thread`; a refusal (no privilege,
// no rtprio limit) leaves it at normal priority. True when granted.
bool requestRealtimePriority(std::thread& thread);

}  // namespace platform

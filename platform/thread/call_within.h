#pragma once
// A call into a library that may hang (on a device or a server that no
// longer answers), waited for a bounded time only.

#include <chrono>
#include <functional>

namespace platform {

// Any thread but a real-time one: runs `call` on a thread of its own; true
// once it has returned and been destroyed, false when it has not within
// `patience`. One that has not is left where it is and may return one day:
// whatever it reaches must then never be freed.
bool callWithin(std::chrono::milliseconds patience, std::function<void()> call);

}  // namespace platform

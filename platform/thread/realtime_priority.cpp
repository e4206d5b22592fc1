#include "platform/thread/realtime_priority.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

namespace {
// Above audio servers' client threads, below the kernel's own at the maximum.
constexpr int kWorkerPriority = 80;
}  // namespace

bool requestRealtimePriority(std::thread& thread) {
  sched_param param{};
  param.sched_priority = kWorkerPriority;
  return pthread_setschedparam(thread.native_handle(), SCHED_FIFO, &param) == 0;
}

}  // namespace platform

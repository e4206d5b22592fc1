#include "platform/clock/termination_signals.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <semaphore>
#include <system_error>
#include <thread>

namespace platform {

namespace {
constexpr auto kHandlerPatience = std::chrono::milliseconds(1500);

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void waitAndHandle(std::function<void()> handler) {
  sigset_t set = terminationSignals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // The handler closes devices: one that never lets go must not keep the
  // program alive.
  auto done = std::make_shared<std::binary_semaphore>(0);
  std::thread([handler = std::move(handler), done] {
    handler();
    done->release();
  }).detach();
  (void)done->try_acquire_for(kHandlerPatience);
  // Default action: the signal is blocked in every other thread, so this
  // thread is the one that receives it.
  ::signal(signal, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal);
}
}  // namespace

bool installTerminationHandler(std::function<void()> handler) {
  static bool installed = false;
  if (installed) return false;
  sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread(waitAndHandle, std::move(handler)).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return false;
  }
  installed = true;
  return true;
}

}  // namespace platform

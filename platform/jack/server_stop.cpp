#include "platform/jack/server_stop.h"

#include <jack/jack.h>
#include <semaphore.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace platform::jack {

namespace {

// How long the notice thread gathers the posts of one stop.
constexpr auto kGathering = std::chrono::milliseconds(250);

class Notice {
 public:
  Notice() { sem_init(&posted_, 0, 0); }
  // The semaphore stays: a client closed after this may still post.
  ~Notice() {
    std::thread thread;
    {
      std::lock_guard lock(mutex_);
      listener_ = nullptr;
      thread = std::move(thread_);
    }
    if (!thread.joinable()) return;
    stopping_.store(true);
    sem_post(&posted_);
    thread.join();
  }

  void listen(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
    if (listener_ && !thread_.joinable()) thread_ = std::thread([this] { run(); });
  }

  // JACK's thread: sem_post is safe in a signal handler, and so here.
  void post() { sem_post(&posted_); }

 private:
  void run() {
    for (;;) {
      while (sem_wait(&posted_) != 0) {
      }
      if (stopping_.load()) return;
      std::this_thread::sleep_for(kGathering);
      while (sem_trywait(&posted_) == 0) {
      }
      if (stopping_.load()) return;
      std::lock_guard lock(mutex_);
      if (listener_) listener_();
    }
  }

  sem_t posted_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;  // the listener, held while it runs, and the thread
  std::function<void()> listener_;
  std::thread thread_;
};

// Made before main, so that no JACK thread is ever the first to touch it.
Notice notice;

// A client already stopped (being closed, or let go of) is no one's device
// any more: its server's end is no news.
void onShutdown(void* stopped) {
  if (!static_cast<std::atomic<bool>*>(stopped)->exchange(true)) notice.post();
}

}  // namespace

void setServerStopListener(std::function<void()> listener) { notice.listen(std::move(listener)); }

void watchServerStop(jack_client_t* client, std::atomic<bool>& stopped) {
  jack_on_shutdown(client, &onShutdown, &stopped);
}

}  // namespace platform::jack

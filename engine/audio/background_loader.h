#pragma once
// The thread that reads background files away from the engine: a start
// waits in the slot of its kind until the thread takes it, and a newer
// start of the same kind takes the place of one still waiting, so a file
// asked for again and again is read once. The thread runs at normal
// priority: it reads disks and loads fonts.

#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

enum class BackgroundKind { audioFile, module, midiFile };
constexpr int kBackgroundKinds = 3;

// What a tuning asked to play, as it was when it asked.
struct BackgroundStart {
  BackgroundKind kind = BackgroundKind::audioFile;
  std::string file;
  std::string soundfont;  // a MIDI file's
  int volume = 0;
  int tempoMs = -1;
  bool forward = false;
  int transposition = 0;
  double sampleRate = 0;
  unsigned serial = 0;     // of the starts of its kind
  unsigned stopsSeen = 0;  // the stops of the players before it
};

class BackgroundLoader {
 public:
  using Work = void (*)(const BackgroundStart& start);

  // `work` runs on the loader's thread, one start at a time.
  explicit BackgroundLoader(Work work) : work_(work) {}
  ~BackgroundLoader() { stop(); }
  BackgroundLoader(const BackgroundLoader&) = delete;
  BackgroundLoader& operator=(const BackgroundLoader&) = delete;

  // Any thread; waits only for the slot's mutex, which the loader never
  // holds through its work. Starts the thread when it is not running.
  void queue(const BackgroundStart& start);
  // Returns once nothing waits and no work runs. Never call it while
  // holding a lock that the work takes.
  void waitIdle();
  // Once nothing queues any more: drops what waits, lets the work under
  // way end and joins the thread. A later start runs a new one.
  void stop();

 private:
  void loop();
  bool anyWaiting() const;

  const Work work_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::array<BackgroundStart, kBackgroundKinds> slots_;
  std::array<bool, kBackgroundKinds> waiting_{};
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

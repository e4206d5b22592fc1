#include "engine/audio/audio_recorder.h"

#include <stdlib.h>
#include <unistd.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/wav_file.h"
#include "engine/solution.h"

namespace sound = platform::sound;

namespace {
// The capture goes from the render thread to the file through this ring: a
// file write on the render thread would make it miss its deadline.
class CaptureRing {
 public:
  // About 20 s of 48 kHz stereo: room for the writer's longest stall.
  static constexpr std::size_t kSamples = std::size_t{1} << 21;

  CaptureRing() : samples_(kSamples) {}

  // Render thread; never blocks: what does not fit is counted, not kept.
  void push(const float* samples, std::size_t count) {
    std::size_t head = head_.load(std::memory_order_relaxed);
    std::size_t room = kSamples - (head - tail_.load(std::memory_order_acquire));
    if (count > room) {
      lost_.fetch_add(count - room, std::memory_order_relaxed);
      count = room;
    }
    for (std::size_t i = 0; i < count; ++i) samples_[(head + i) & (kSamples - 1)] = samples[i];
    head_.store(head + count, std::memory_order_release);
  }

  // Writer thread: appends what is queued to `file`.
  void drainTo(std::FILE* file) {
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    std::size_t head = head_.load(std::memory_order_acquire);
    while (tail != head) {
      std::size_t at = tail & (kSamples - 1);
      std::size_t run = std::min(head - tail, kSamples - at);
      std::fwrite(&samples_[at], sizeof(float), run, file);
      tail += run;
      tail_.store(tail, std::memory_order_release);
    }
  }

  std::uint64_t lost() const { return lost_.load(); }

 private:
  std::vector<float> samples_;
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  std::atomic<std::uint64_t> lost_{0};
};

std::atomic<bool> recordingOn{false};

// The last unit of the output's chain: it sees the mix with its effects.
class CaptureTap final : public sound::Dsp {
 public:
  explicit CaptureTap(std::shared_ptr<CaptureRing> ring) : ring_(std::move(ring)) {}
  void process(float* stereo, int frames) override {
    if (recordingOn.load(std::memory_order_relaxed)) ring_->push(stereo, 2 * static_cast<std::size_t>(frames));
  }

 private:
  std::shared_ptr<CaptureRing> ring_;
};

constexpr int kCapturePriority = -1;

struct Recorder {
  std::string recordFileName;
  std::string recordTempFileName;
  std::FILE* recordTempFile = nullptr;
  sound::MixerHandle recordDsp = 0;
  std::shared_ptr<CaptureRing> ring;
  std::thread writer;
  std::atomic<bool> writing{false};
  std::mutex conversionsMutex;  // the conversions end on their own threads
  std::vector<std::thread> conversions;
};

Recorder& recorder() {
  static Recorder state;
  return state;
}

void removeCaptureTap(Recorder& r) {
  if (r.recordDsp && audioOutput().outputMixer) audioOutput().outputMixer->removeDsp(r.recordDsp);
  r.recordDsp = 0;
}

// Creates the capture file and starts its writer; false, logged, when the
// file cannot be made.
bool openCapture(Recorder& r) {
  std::string name = (std::filesystem::temp_directory_path() / "SorvXXXXXX").string();
  int descriptor = ::mkstemp(name.data());
  if (descriptor < 0) {
    wxLogError(wxGetTranslation("Erreur: le Fichier temporaire d'enregistrement audio ne peut etre ouvert"));
    return false;
  }
  r.recordTempFile = ::fdopen(descriptor, "wb");
  if (!r.recordTempFile) {
    ::close(descriptor);
    wxLogError(wxGetTranslation("Erreur: le Fichier d'enregistrement audio temporaire ne peut etre ouvert"));
    return false;
  }
  r.recordTempFileName = name;
  r.ring = std::make_shared<CaptureRing>();
  r.writing = true;
  r.writer = std::thread([&r, ring = r.ring, file = r.recordTempFile] {
    while (r.writing.load()) {
      ring->drainTo(file);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ring->drainTo(file);
  });
  return true;
}

// Stops the writer once it has written everything and closes the file.
void closeCapture(Recorder& r) {
  r.writing = false;
  r.writer.join();
  if (std::uint64_t lost = r.ring->lost())
    wxLogMessage(wxGetTranslation("Audio recording: %llu samples lost while the disk was slow"),
                 static_cast<unsigned long long>(lost));
  std::fclose(r.recordTempFile);
  r.recordTempFile = nullptr;
  r.ring.reset();
}
}  // namespace

bool setRecordFileName(const std::string& name) {
  // A bare name would land in whatever folder the program was started from.
  std::filesystem::path path(name);
  if (!name.empty() && path.is_relative()) path = std::filesystem::path(userDataFolder()) / path;
  recorder().recordFileName = path.string();
  return true;
}

bool startAudioRecording(bool on) {
  Recorder& r = recorder();
  if (!r.recordTempFile) {
    if (r.recordFileName.empty()) {
      recordingOn = false;
      removeCaptureTap(r);
      wxLogError(wxGetTranslation("Erreur: le Fichier d'enregistrement audio n'a pas ete ouvert"));
      return false;
    }
    if (!openCapture(r)) {
      removeCaptureTap(r);
      return false;
    }
  }
  if (!on) {
    removeCaptureTap(r);
    recordingOn = false;
    return true;
  }
  if (!r.recordDsp) {
    sound::Mixer* mixer = audioOutput().outputMixer.get();
    if (mixer) r.recordDsp = mixer->addDsp(std::make_unique<CaptureTap>(r.ring), kCapturePriority);
    if (!r.recordDsp) {
      wxLogError(wxGetTranslation("Erreur: le DSP d'enregistrement audio ne peut etre cree"));
      closeCapture(r);
      recordingOn = false;
      return false;
    }
  }
  recordingOn = true;
  return true;
}

void stopAudioRecording() {
  Recorder& r = recorder();
  recordingOn = false;
  removeCaptureTap(r);
  if (!r.recordTempFile) return;
  closeCapture(r);
  std::lock_guard lock(r.conversionsMutex);
  r.conversions.emplace_back(writeWavFromCapture, r.recordTempFileName, r.recordFileName,
                             static_cast<double>(audioOutput().audioSampleRate));
}

void waitForAudioRecordings() {
  Recorder& r = recorder();
  std::vector<std::thread> conversions;
  {
    std::lock_guard lock(r.conversionsMutex);
    conversions.swap(r.conversions);
  }
  for (std::thread& conversion : conversions) conversion.join();
}

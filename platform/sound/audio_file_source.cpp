#include "platform/sound/audio_file_source.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <span>
#include <thread>
#include <vector>

#include "platform/sound/spsc_ring.h"

namespace platform::sound {

namespace {
// File frames read at a time.
constexpr sf_count_t kBlockFrames = 4096;
// What open decodes before it returns, and how far ahead the decoder runs.
constexpr double kPrimeSeconds = 0.2;
constexpr double kRingSeconds = 1.0;
// How long the decoder waits when the ring is full: well under what the
// ring holds, so it never runs dry while the decoder sleeps.
constexpr auto kFullRingPause = std::chrono::milliseconds(5);

struct FileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
struct ResamplerDeleter {
  void operator()(SRC_STATE* resampler) const { src_delete(resampler); }
};
}  // namespace

struct AudioFileSource::State {
  std::unique_ptr<SNDFILE, FileCloser> file;
  int fileChannels = 0;
  // Null when the file is at the output's rate.
  std::unique_ptr<SRC_STATE, ResamplerDeleter> resampler;
  double ratio = 1;
  SpscRing<float> ring;

  std::vector<float> block;   // as read, fileChannels per frame
  std::vector<float> stereo;  // the block made stereo
  std::vector<float> resampled;
  long stereoFrames = 0;
  long stereoUsed = 0;
  // Output not yet in the ring: in `stereo` or in `resampled`.
  std::span<const float> pending;
  bool fileEnded = false;
  bool finished = false;

  std::atomic<bool> stopping{false};
  std::thread decoder;

  explicit State(std::size_t ringSamples) : ring(ringSamples) {}

  // Decoder, or the opening thread before the decoder starts: the next
  // block of the file, stereo.
  bool readBlock(Problem& error) {
    const sf_count_t frames = sf_readf_float(file.get(), block.data(), kBlockFrames);
    if (frames < kBlockFrames) {
      if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        error = problem("the file cannot be read to its end");
        return false;
      }
      fileEnded = true;
    }
    const int right = fileChannels > 1 ? 1 : 0;
    for (sf_count_t i = 0; i < frames; ++i) {
      const float* frame = block.data() + i * fileChannels;
      stereo[2 * i] = frame[0];
      stereo[2 * i + 1] = frame[right];
    }
    stereoFrames = static_cast<long>(frames);
    stereoUsed = 0;
    return true;
  }

  // Decoder, or the opening thread before it starts: the next stretch of
  // output into `pending`, which must be empty. False with `error` set when
  // the file or the resampler fails.
  bool decodeNext(Problem& error) {
    if (stereoUsed == stereoFrames && !fileEnded && !readBlock(error)) return false;
    if (!resampler) {
      pending = std::span(stereo.data(), 2 * static_cast<std::size_t>(stereoFrames));
      stereoUsed = stereoFrames;
      finished = fileEnded;
      return true;
    }
    SRC_DATA data{};
    data.data_in = stereo.data() + 2 * stereoUsed;
    data.input_frames = stereoFrames - stereoUsed;
    data.data_out = resampled.data();
    data.output_frames = static_cast<long>(resampled.size() / 2);
    data.end_of_input = fileEnded ? 1 : 0;
    data.src_ratio = ratio;
    if (src_process(resampler.get(), &data) != 0) {
      error = problem("the file's sample rate cannot be converted");
      return false;
    }
    stereoUsed += data.input_frames_used;
    pending = std::span(resampled.data(), 2 * static_cast<std::size_t>(data.output_frames_gen));
    // At the end of the input the resampler gives its tail until it has
    // nothing more.
    finished = fileEnded && stereoUsed == stereoFrames && data.output_frames_gen == 0;
    return true;
  }

  // Decoder, or the opening thread: queues what fits of `pending`, and
  // returns how many samples.
  std::size_t pushPending() {
    const std::size_t pushed = ring.push(pending.data(), pending.size());
    pending = pending.subspan(pushed);
    return pushed;
  }

  // Decoder thread. A file that fails part way plays up to where it failed.
  void decode() {
    Problem ignored;
    while (!stopping.load(std::memory_order_relaxed)) {
      pushPending();
      if (!pending.empty())
        std::this_thread::sleep_for(kFullRingPause);
      else if (finished || !decodeNext(ignored))
        return;
    }
  }
};

AudioFileSource::AudioFileSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

AudioFileSource::~AudioFileSource() {
  state_->stopping = true;
  if (state_->decoder.joinable()) state_->decoder.join();
}

std::unique_ptr<AudioFileSource> AudioFileSource::open(const std::string& path, double outputRate, Problem& error) {
  if (!(outputRate > 0)) {
    error = problem("no audio output is open");
    return nullptr;
  }
  SF_INFO info{};
  std::unique_ptr<SNDFILE, FileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    error = problem("the file cannot be read as sound");
    return nullptr;
  }
  // Stereo samples; the capacity is rounded up to a power of two.
  auto state = std::make_unique<State>(2 * static_cast<std::size_t>(std::lround(kRingSeconds * outputRate)));
  State& s = *state;
  s.file = std::move(file);
  s.fileChannels = info.channels;
  s.block.resize(static_cast<std::size_t>(kBlockFrames * info.channels));
  s.stereo.resize(static_cast<std::size_t>(2 * kBlockFrames));
  if (info.samplerate != outputRate) {
    s.ratio = outputRate / info.samplerate;
    if (!src_is_valid_ratio(s.ratio)) {
      error = problem("the file's sample rate of %s Hz cannot be converted", std::to_string(info.samplerate));
      return nullptr;
    }
    int failure = 0;
    s.resampler.reset(src_new(SRC_SINC_MEDIUM_QUALITY, 2, &failure));
    if (!s.resampler) {
      error = problem("the file's sample rate cannot be converted");
      return nullptr;
    }
    s.resampled.resize(2 * static_cast<std::size_t>(std::ceil(kBlockFrames * s.ratio) + 1));
  }

  const auto primed = 2 * static_cast<std::size_t>(std::lround(kPrimeSeconds * outputRate));
  for (std::size_t queued = 0; queued < primed && !s.finished;) {
    if (!s.decodeNext(error)) return nullptr;
    queued += s.pushPending();
  }
  if (!s.finished || !s.pending.empty()) s.decoder = std::thread([&s] { s.decode(); });
  return std::unique_ptr<AudioFileSource>(new AudioFileSource(std::move(state)));
}

// Render thread.
void AudioFileSource::render(float* out, int frames) {
  if (frames <= 0) return;
  const auto wanted = 2 * static_cast<std::size_t>(frames);
  const std::size_t taken = state_->ring.pop(out, wanted);
  std::fill(out + taken, out + wanted, 0.0f);
}

}  // namespace platform::sound

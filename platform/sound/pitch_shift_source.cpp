#include "platform/sound/pitch_shift_source.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform::sound {

// SoundTouch stretches the input in time by the pitch ratio and this source
// reads the stretched stream back that much faster. SoundTouch's own
// transposer redesigns its anti-alias filter, allocating, at every change of
// ratio; only its time stretch runs here. That allocates nothing but the
// growth of its FIFOs, which grow to what the blocks and shifts need and
// then stay: the construction grows them for the whole range of shifts, and
// only blocks of thousands of frames at its ends may grow them further, once.

namespace {
// Longer renders go through in pieces of this many frames.
constexpr int kChunkFrames = 8192;
// Shifts beyond two octaves either way are held at two octaves.
constexpr double kMaxSemitones = 24;
const double kMaxRatio = std::exp2(kMaxSemitones / 12);
constexpr int kMaxChannels = 2;

// The section quality factors of an eighth-order Butterworth low-pass.
constexpr double kButterworthQ[] = {0.50979558, 0.60134489, 0.89997622, 2.5629154};

// A second-order low-pass section, direct form I, one state per channel.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  std::array<std::array<double, 4>, kMaxChannels> state{};

  // Render thread, or the constructing one: `cutoff` as a fraction of the
  // sample rate.
  void design(double cutoff, double q) {
    const double w = 2 * std::numbers::pi * cutoff;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    b1 = (1 - std::cos(w)) / a0;
    b0 = b2 = b1 / 2;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }

  // Render thread.
  float tick(int channel, float x) {
    auto& [x1, x2, y1, y2] = state[channel];
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};
}  // namespace

struct PitchShiftSource::State {
  std::unique_ptr<SoundSource> input;
  int channels;
  soundtouch::SoundTouch stretch;
  std::vector<float> chunk;
  // The stretched stream not read yet, from one frame before the read point;
  // the read starts a frame in, where the interpolation finds one before it.
  std::vector<float> stretched;
  int held = 1;
  double position = 1;
  std::atomic<double> semitones{0};
  double applied = 0;
  double ratio = 1;
  // A low-pass before a faster read: what lies above the read's new Nyquist
  // frequency would fold back.
  std::array<Biquad, std::size(kButterworthQ)> antiAlias;
  bool filtering = false;
  // Stretched frames held in hand beyond what a block reads: SoundTouch
  // yields whole sequences, so a block may find less than it needs unless
  // one sequence waits.
  int margin = 0;
  bool started = false;

  // Render thread, or the constructing one.
  void applyShift(double value) {
    applied = value;
    ratio = std::exp2(std::clamp(value, -kMaxSemitones, kMaxSemitones) / 12);
    stretch.setTempo(1 / ratio);
    margin = stretch.getSetting(SETTING_NOMINAL_OUTPUT_SEQUENCE);
    filtering = ratio > 1;
    if (filtering)
      for (std::size_t i = 0; i < antiAlias.size(); ++i) antiAlias[i].design(0.45 / ratio, kButterworthQ[i]);
  }

  // Render thread: frames read at the current ratio from the read point.
  int framesRead(int count) const { return static_cast<int>(position + count * ratio) + 3; }

  // Render thread: tops the stretched stream up to what `count` frames read,
  // false when SoundTouch has less.
  bool fill(int count) {
    const int wanted = framesRead(count) - held;
    if (wanted <= 0) return true;
    float* into = stretched.data() + static_cast<std::ptrdiff_t>(held) * channels;
    const int got = static_cast<int>(stretch.receiveSamples(into, static_cast<unsigned int>(wanted)));
    if (filtering)
      for (int i = 0; i < got * channels; ++i)
        for (Biquad& section : antiAlias) into[i] = section.tick(i % channels, into[i]);
    held += got;
    return got == wanted;
  }

  // Render thread: `count` frames from those in `chunk`; silence until
  // SoundTouch holds them and its margin, and again after it ran short,
  // until it does.
  void play(float* out, int count) {
    stretch.putSamples(chunk.data(), static_cast<unsigned int>(count));
    if (!started) started = held + static_cast<int>(stretch.numSamples()) >= framesRead(count) + margin;
    if (started && fill(count)) {
      read(out, count);
    } else {
      started = false;
      std::fill(out, out + static_cast<std::ptrdiff_t>(count) * channels, 0.0f);
    }
  }

  // Forgets what was played, keeping the FIFOs' sizes.
  void restart() {
    stretch.clear();
    std::fill(stretched.begin(), stretched.end(), 0.0f);
    held = 1;
    position = 1;
    started = false;
    for (Biquad& section : antiAlias) section.state = {};
  }

  // Render thread: four-point Hermite interpolation across the stretched
  // stream, then drops what no later read needs.
  void read(float* out, int count) {
    for (int i = 0; i < count; ++i, position += ratio) {
      const int whole = static_cast<int>(position);
      const auto t = static_cast<float>(position - whole);
      for (int c = 0; c < channels; ++c) {
        const float* x = stretched.data() + static_cast<std::ptrdiff_t>(whole - 1) * channels + c;
        const float xm = x[0], x0 = x[channels], x1 = x[2 * channels], x2 = x[3 * channels];
        const float c1 = 0.5f * (x1 - xm);
        const float c2 = xm - 2.5f * x0 + 2 * x1 - 0.5f * x2;
        const float c3 = 0.5f * (x2 - xm) + 1.5f * (x0 - x1);
        *out++ = ((c3 * t + c2) * t + c1) * t + x0;
      }
    }
    const int drop = static_cast<int>(position) - 1;
    std::copy(stretched.begin() + static_cast<std::ptrdiff_t>(drop) * channels,
              stretched.begin() + static_cast<std::ptrdiff_t>(held) * channels, stretched.begin());
    held -= drop;
    position -= drop;
  }
};

PitchShiftSource::PitchShiftSource(std::unique_ptr<SoundSource> input, double sampleRate)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.channels = input->channels();
  s.input = std::move(input);
  s.chunk.assign(static_cast<std::size_t>(kChunkFrames * s.channels), 0.0f);
  s.stretch.setSampleRate(static_cast<unsigned int>(std::lround(sampleRate)));
  s.stretch.setChannels(static_cast<unsigned int>(s.channels));
  const int most = static_cast<int>(std::ceil(kChunkFrames * kMaxRatio)) + 8;
  s.stretched.assign(static_cast<std::size_t>(most * s.channels), 0.0f);
  // Silence played at both ends of the range in the longest pieces.
  std::vector<float> played(static_cast<std::size_t>(kChunkFrames * s.channels));
  for (double shift : {kMaxSemitones, -kMaxSemitones}) {
    s.applyShift(shift);
    for (int pass = 0; pass < 8; ++pass) s.play(played.data(), kChunkFrames);
  }
  s.restart();
  s.applyShift(0);
}

PitchShiftSource::~PitchShiftSource() = default;

int PitchShiftSource::channels() const { return state_->channels; }

void PitchShiftSource::setSemitones(double semitones) { state_->semitones.store(semitones, std::memory_order_relaxed); }

// Render thread. Takes as many frames from the input as it gives, so a live
// input is neither drained ahead nor left behind.
void PitchShiftSource::render(float* out, int frames) {
  State& s = *state_;
  const double wanted = s.semitones.load(std::memory_order_relaxed);
  if (wanted != s.applied) s.applyShift(wanted);
  for (int done = 0; done < frames;) {
    const int count = std::min(frames - done, kChunkFrames);
    s.input->render(s.chunk.data(), count);
    s.play(out + static_cast<std::ptrdiff_t>(done) * s.channels, count);
    done += count;
  }
}

}  // namespace platform::sound

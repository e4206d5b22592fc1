/*
 * Builds one chain of sources for each input row in use and hangs it in an input mixer, which
 * itself sits in the output mixer. The mixers own the chains; the input records and the feed table
 * hold plain pointers into them. The device callback pushes samples through the feed table, and
 * the notes reach the pitch and level stages through the records.
 */
#include "engine/audio/audio_inputs.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <memory>

#include "engine/audio/audio_instrument.h"

namespace sound = platform::sound;

namespace {
bool inUse(const AudioInputRows& rows, int k) {
  return rows.inputChannel[k] >= 0 && rows.inputChannel[k] < kAudioInputs;
}

// Left and right gains of the input of rank `rank` among `count`.
std::pair<float, float> placement(int rank, int count) {
  // The formula below would give a lone input 0 on the left and 1 on the right; this centres it.
  if (count == 1) return {0.5f, 0.5f};
  // The two gains add up to 1: with three inputs, rank 0 gets 0 and 1, rank 1 about 0.33 and 0.67,
  // rank 2 about 0.67 and 0.33.
  float left = static_cast<float>(rank) / static_cast<float>(count);
  return {left, 1.0f - left};
}
}  // namespace

std::vector<int> usedInputChannels(const AudioInputRows& rows) {
  std::vector<int> channels;
  for (int k = 0; k < kAudioInputs; ++k)
    if (inUse(rows, k)) channels.push_back(rows.inputChannel[k]);
  // unique only drops neighbours that are equal, so the sort must come first: 3, 0, 3 becomes 0,
  // 3.
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  return channels;
}

void openAudioInputs(AudioOutput& audio, const AudioInputRows& rows, int inputVolume) {
  int count = 0;
  for (int k = 0; k < kAudioInputs; ++k) count += inUse(rows, k);
  if (count == 0) return;
  auto mixer = std::make_unique<sound::Mixer>();
  mixer->setMasterVolume(static_cast<float>(inputVolume) / 127.0f);
  // Taken before the move below, which leaves `mixer` empty.
  sound::Mixer* inputMixer = mixer.get();
  if (!audio.outputMixer->addSource(std::move(mixer))) {
    wxLogError("Bass Audio : le Mixer entrant ne peut pas etre mixe en sortie (err %s)", "mixer full");
    return;
  }
  audio.inputMixer = inputMixer;
  bool opened = false;
  bool instrument = false;
  for (int k = 0, rank = 0; k < kAudioInputs; ++k) {
    if (!inUse(rows, k)) continue;
    AudioInput& input = audio.inputs[k];
    int channel = rows.inputChannel[k];
    auto push = std::make_unique<sound::PushSource>();
    sound::PushSource* pushed = push.get();
    std::unique_ptr<sound::SoundSource> stream = std::move(push);
    auto [left, right] = placement(rank, count);
    if (rows.playChannel[k] >= 0) {
      // Notes re-pitch it and set its level and pan from any thread.
      auto tempo = std::make_unique<sound::PitchShiftSource>(std::move(stream), audio.audioSampleRate);
      input.tempo = tempo.get();
      auto level = std::make_unique<sound::LevelSource>(std::move(tempo), left, right);
      input.level = level.get();
      stream = std::move(level);
    }
    sound::MixerHandle handle = inputMixer->addSource(std::move(stream));
    if (!handle) {
      wxLogError(rows.playChannel[k] >= 0 ? "Bass Asio : canal Bass entrant repitche ne peut pas etre mixe (err %s)"
                                          : "Bass Asio : canal Bass entrant ne peut pas etre mixe (err %s)",
                 "mixer full");
      // tempo and level were stored before the mixer refused the stream, so the record goes back
      // to its defaults rather than keep pointers to it.
      input = AudioInput{};
      continue;
    }
    ++rank;
    // A re-pitched input already has these gains in its LevelSource; setting them here as well
    // would apply them twice.
    if (rows.playChannel[k] < 0) inputMixer->setMatrix(handle, left, right);
    input.push = pushed;
    // Several rows may read the same device channel. Each row adds at most one feed, so a
    // channel's list never exceeds its six places.
    audio.asioInputFeeds[channel][audio.asioInputFeedCounts[channel]++] = pushed;
    input.playChannel = rows.playChannel[k];
    input.referencePitch = rows.referencePitch[k];
    input.referenceChannel = rows.referenceChannel[k];
    instrument |= input.playChannel >= 0;
    opened = true;
  }
  if (opened) wxLogVerbose(wxGetTranslation("Ports d'entrees audio ouverts."));
  if (instrument) {
    // Comes after the loop because notes from other threads may use the records as soon as the
    // instrument is open.
    openAudioInstrument();
    wxLogVerbose(wxGetTranslation("Instrument audio ouvert."));
  }
}

void clearAudioInputs(AudioOutput& audio) {
  audio.inputs = {};
  audio.asioInputFeeds = {};
  audio.asioInputFeedCounts = {};
}

/*
 * Loads a MIDI file whole into memory and plays it through a FluidSynth player bound to a
 * synthesiser of its own. The calls go open, then any tempo or sink, then start, then render.
 * Starting renders one 64-frame block ahead and keeps its audio and events; the first render hands
 * those events to the sink, and the kept audio goes out before anything new is rendered. Later
 * events reach the sink from the player's callback, while the synthesiser renders.
 */
#include "platform/sound/midi_file_player.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sound/fluid_instance.h"

namespace platform::sound {

namespace {
// The library's own block: the player's first step runs within it.
constexpr int kPrimeFrames = 64;
// Room for what a file plays at its very start (set-up of every channel).
constexpr std::size_t kPrimeEvents = 2048;
}  // namespace

struct MidiFilePlayer::State {
  // The player refers to the synthesiser, so it goes first: this body runs before the members,
  // `fluid` among them, are destroyed.
  ~State() {
    if (player) delete_fluid_player(player);
  }

  std::unique_ptr<FluidInstance> fluid;
  fluid_player_t* player = nullptr;
  EventSink sink = nullptr;
  void* context = nullptr;
  bool priming = false;
  std::vector<MidiFileEvent> primedEvents;
  bool primedEventsDelivered = false;
  std::array<float, 2 * kPrimeFrames> primedAudio{};
  // Counts the primed frames already handed out; beginning at the full block means there are none
  // to hand out until start resets it to 0.
  int primedFramesUsed = kPrimeFrames;
};

std::unique_ptr<MidiFilePlayer> MidiFilePlayer::open(const std::string& path, const std::string& soundfont,
                                                     double sampleRate, Problem& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = problem("the file cannot be read");
    return nullptr;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) {
    error = problem("the file is not a MIDI file");
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->fluid = std::make_unique<FluidInstance>(sampleRate, 16, true);
  if (!state->fluid->ok()) {
    error = state->fluid->error();
    return nullptr;
  }
  Problem fontError;
  if (!soundfont.empty()) state->fluid->loadFont(soundfont, fontError);
  state->player = new_fluid_player(state->fluid->synth());
  if (!state->player || fluid_player_add_mem(state->player, bytes.data(), bytes.size()) != FLUID_OK) {
    error = problem("the MIDI file cannot be played");
    return nullptr;
  }
  // Render thread (or the control thread while priming).
  auto onPlayerEvent = [](void* data, fluid_midi_event_t* event) {
    auto* played = static_cast<State*>(data);
    int result = fluid_synth_handle_midi_event(played->fluid->synth(), event);
    int type = fluid_midi_event_get_type(event);
    // Only channel messages go on to the sink; their low four bits are free for the channel, so
    // 0x90 on channel 2 becomes 0x92.
    if (type < 0x80 || type >= 0xF0) return result;
    MidiFileEvent message{static_cast<std::uint8_t>(type | fluid_midi_event_get_channel(event)),
                          fluid_midi_event_get_key(event), fluid_midi_event_get_velocity(event)};
    if (played->priming) {
      // Never grows past the reserved room; an event beyond it still reaches the synthesiser but
      // is not reported to the sink.
      if (played->primedEvents.size() < played->primedEvents.capacity()) played->primedEvents.push_back(message);
    } else if (played->sink) {
      played->sink(played->context, message);
    }
    return result;
  };
  // The raw pointer stays good after the move below, which hands over ownership without moving the
  // State itself.
  fluid_player_set_playback_callback(state->player, onPlayerEvent, state.get());
  state->primedEvents.reserve(kPrimeEvents);
  return std::unique_ptr<MidiFilePlayer>(new MidiFilePlayer(std::move(state)));
}

MidiFilePlayer::MidiFilePlayer(std::unique_ptr<State> state) : state_(std::move(state)) {}
MidiFilePlayer::~MidiFilePlayer() = default;

bool MidiFilePlayer::setTempo(int microsecondsPerQuarter) {
  return fluid_player_set_tempo(state_->player, FLUID_PLAYER_TEMPO_EXTERNAL_MIDI, microsecondsPerQuarter) == FLUID_OK;
}

void MidiFilePlayer::setEventSink(EventSink sink, void* context) {
  state_->sink = sink;
  state_->context = context;
}

bool MidiFilePlayer::start(Problem& error) {
  if (fluid_player_play(state_->player) != FLUID_OK) {
    error = problem("the MIDI file cannot be played");
    return false;
  }
  state_->priming = true;
  state_->fluid->render(state_->primedAudio.data(), kPrimeFrames);
  state_->priming = false;
  state_->primedFramesUsed = 0;
  if (fluid_player_get_status(state_->player) != FLUID_PLAYER_PLAYING) {
    error = problem("the file holds no music");
    return false;
  }
  return true;
}

void MidiFilePlayer::render(float* out, int frames) {
  State& state = *state_;
  if (!state.primedEventsDelivered) {
    state.primedEventsDelivered = true;
    if (state.sink)
      for (const MidiFileEvent& event : state.primedEvents) state.sink(state.context, event);
  }
  // With 48-frame calls the first takes 48 primed frames, the second the last 16 and 32 fresh
  // ones, and later calls none.
  int primed = std::min(frames, kPrimeFrames - state.primedFramesUsed);
  std::copy_n(state.primedAudio.begin() + 2 * state.primedFramesUsed, 2 * primed, out);
  state.primedFramesUsed += primed;
  if (frames > primed) state.fluid->render(out + 2 * primed, frames - primed);
}

}  // namespace platform::sound

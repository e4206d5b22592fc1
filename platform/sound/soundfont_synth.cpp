/*
 * Plays a SoundFont through FluidSynth, placing each message on its own frame within a block.
 * Control calls all go through send, which queues a message stamped with the moment set by answer,
 * or applies it at once when it has no moment and nothing is waiting. The render thread takes the
 * queue in order and cuts its block at each due frame. Both sides reach the synth through the same
 * gate, render by entering it for one message, the other calls by a ControlCall. Apart from that,
 * a small RIFF walker reads a font's texts, sample size and preset list straight from the file.
 */
#include "platform/sound/soundfont_synth.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <tuple>

#include "platform/sound/fluid_instance.h"
#include "platform/sound/render_clock.h"

namespace platform::sound {

namespace {
// Reads chunk headers and seeks past bodies: the sample data of a font can
// be hundreds of megabytes, and only its size is wanted.
class RiffReader {
 public:
  explicit RiffReader(const std::string& path) : file_(path, std::ios::binary) {}

  // The next chunk's id and size at `at`; false past `end` or on a short read.
  bool chunk(std::uint64_t at, std::uint64_t end, std::string& id, std::uint64_t& size) {
    // The header must fit before `end`; this also keeps the subtraction in the last check from
    // wrapping below zero.
    if (at + 8 > end) return false;
    std::array<char, 8> header{};
    file_.seekg(static_cast<std::streamoff>(at));
    if (!file_.read(header.data(), 8)) return false;
    id.assign(header.data(), 4);
    size = littleEndian32(header.data() + 4);
    // A body that claims to run past its container is refused, which ends the caller's walk there.
    return size <= end - at - 8;
  }
  std::string text(std::uint64_t at, std::uint64_t size) {
    // At most 4096 bytes are read, whatever size the chunk claims. Without a null byte, find gives
    // npos and the whole body is kept.
    std::string body = bytes(at, std::min<std::uint64_t>(size, 4096));
    return body.substr(0, body.find('\0'));
  }
  // Short when the file is.
  std::string bytes(std::uint64_t at, std::uint64_t size) {
    std::string body(size, '\0');
    file_.seekg(static_cast<std::streamoff>(at));
    file_.read(body.data(), static_cast<std::streamsize>(body.size()));
    body.resize(static_cast<std::size_t>(std::max<std::streamsize>(file_.gcount(), 0)));
    // A short read leaves the stream failed, and later seeks and reads would then fail too.
    file_.clear();
    return body;
  }
  std::uint64_t length() {
    file_.seekg(0, std::ios::end);
    auto end = file_.tellg();
    // A file that did not open reports -1, which becomes length 0, so the first chunk is already
    // refused.
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
  }

  static std::uint32_t littleEndian32(const char* p) {
    auto* b = reinterpret_cast<const unsigned char*>(p);
    // The top byte is widened before its shift, as 128 or more shifted by 24 would not fit an int.
    // Bytes 16, 39, 0, 0 give 10000.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  static int littleEndian16(const char* p) {
    auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | b[1] << 8;
  }

 private:
  std::ifstream file_;
};

// RIFF pads an odd body to an even length without counting the pad in its size: a chunk at 12 with
// 5 bytes is followed by one at 26.
std::uint64_t nextChunk(std::uint64_t at, std::uint64_t size) { return at + 8 + size + (size & 1); }

// Each preset header is 38 bytes: a 20-byte name, the programme and the
// bank, then indexes and library data; a terminal header ends the list.
std::vector<SoundfontPreset> readPresetHeaders(RiffReader& riff, std::uint64_t at, std::uint64_t size) {
  constexpr std::uint64_t kHeader = 38;
  // Bytes beyond the last whole header are left out.
  std::string table = riff.bytes(at, size - size % kHeader);
  std::vector<SoundfontPreset> presets;
  // Asking for room for two headers leaves the terminal one out: a table of 114 bytes gives
  // presets at offsets 0 and 38 only.
  for (std::size_t offset = 0; offset + 2 * kHeader <= table.size(); offset += kHeader) {
    const char* header = table.data() + offset;
    std::string name(header, 20);
    presets.push_back({RiffReader::littleEndian16(header + 22), RiffReader::littleEndian16(header + 20),
                       name.substr(0, name.find('\0'))});
  }
  return presets;
}
}  // namespace

bool readSoundfontInfo(const std::string& path, SoundfontInfo& info) {
  RiffReader riff(path);
  std::uint64_t end = riff.length();
  std::string id;
  std::uint64_t size = 0;
  // `info` is untouched when this fails; past it, the old contents are cleared and fields the font
  // lacks keep their defaults.
  if (!riff.chunk(0, end, id, size) || id != "RIFF" || size < 4 || riff.text(8, 4) != "sfbk") return false;
  info = {};
  // The RIFF size does not count its own 8-byte header, and a truncated file may end before it.
  end = std::min(end, 8 + size);
  for (std::uint64_t at = 12; riff.chunk(at, end, id, size); at = nextChunk(at, size)) {
    if (id != "LIST" || size < 4) continue;
    std::string kind = riff.text(at + 8, 4);
    std::string sub;
    std::uint64_t subSize = 0;
    // The sub-chunks start after the list's 8-byte header and 4-byte kind, and may not run past
    // the list's own body.
    for (std::uint64_t in = at + 12; riff.chunk(in, at + 8 + size, sub, subSize); in = nextChunk(in, subSize)) {
      if (kind == "INFO" && sub == "INAM") info.name = riff.text(in + 8, subSize);
      if (kind == "INFO" && sub == "ICOP") info.copyright = riff.text(in + 8, subSize);
      if (kind == "INFO" && sub == "ICMT") info.comment = riff.text(in + 8, subSize);
      if (kind == "sdta" && sub == "smpl") info.sampleBytes = subSize;
      if (kind == "pdta" && sub == "phdr") {
        info.presetHeaders = readPresetHeaders(riff, in + 8, subSize);
        info.presets = static_cast<int>(info.presetHeaders.size());
      }
    }
  }
  return true;
}

std::unique_ptr<SoundfontSynth> SoundfontSynth::create(double sampleRate, int midiChannels, Problem& error) {
  auto fluid = std::make_unique<FluidInstance>(sampleRate, midiChannels, false);
  if (!fluid->ok()) {
    error = fluid->error();
    return nullptr;
  }
  // Each group of sixteen channels has its drums on its tenth, as the first.
  for (int channel = 9; channel < midiChannels; channel += 16)
    fluid_synth_set_channel_type(fluid->synth(), channel, CHANNEL_TYPE_DRUM);
  return std::unique_ptr<SoundfontSynth>(new SoundfontSynth(std::move(fluid)));
}

// Room for the sends of several blocks while the render is held back.
constexpr std::size_t kQueuedSends = 4096;

SoundfontSynth::SoundfontSynth(std::unique_ptr<FluidInstance> fluid) : fluid_(std::move(fluid)), queue_(kQueuedSends) {}
SoundfontSynth::~SoundfontSynth() = default;

// Render thread. Each send waits for its frame; what follows it in the
// queue waits with it, so the order sent is the order heard.
void SoundfontSynth::render(float* out, int frames) {
  // `done` counts the frames already written. With 256 frames and a send due at 100, 100 frames
  // are rendered, the send is applied, and the last 156 follow with it in effect.
  int done = 0;
  Send next{};
  while (queue_.peek(next)) {
    const std::int64_t due = answerFrame(next.arrivedUs);
    // Left in the queue for a later block: once the clock has moved on 256 frames, a send due at
    // 300 is due at 44.
    if (due >= frames) break;
    if (due > done) {
      fluid_->render(out + 2 * done, static_cast<int>(due) - done);
      done = static_cast<int>(due);
    }
    // When the gate cannot be entered, the send stays at the front and is tried again next block,
    // late rather than lost.
    if (!gate_.enterBlock()) break;
    apply(next);
    gate_.leaveBlock();
    queue_.pop(next);
    // Counted only after the synth has it; the release pairs with the acquire in send, so equal
    // counts there mean that nothing queued is still to be applied.
    applied_.fetch_add(1, std::memory_order_release);
  }
  fluid_->render(out + 2 * done, frames - done);
}

bool SoundfontSynth::loadFont(const std::string& path, SoundfontInfo& info, Problem& error) {
  {
    // The inner scope gives the gate back before the headers are read from disk.
    ControlCall call(gate_);
    if (!fluid_->loadFont(path, error)) return false;
  }
  readSoundfontInfo(path, info);
  return true;
}

void SoundfontSynth::unloadFont() {
  ControlCall call(gate_);
  fluid_->unloadFont();
}

bool SoundfontSynth::hasFont() const {
  ControlCall call(gate_);
  return fluid_->font() != nullptr;
}

bool SoundfontSynth::hasPreset(int channel, int programme) const {
  ControlCall call(gate_);
  fluid_sfont_t* font = fluid_->font();
  if (!font) return false;
  int fontId = 0, bank = 0, current = 0;
  if (fluid_synth_get_program(fluid_->synth(), channel, &fontId, &bank, &current) != FLUID_OK) return false;
  // The channel's current bank is tried first, then bank 0.
  return fluid_sfont_get_preset(font, bank, programme) || fluid_sfont_get_preset(font, 0, programme);
}

void SoundfontSynth::answer(MicroTime arrivedUs) {
  std::lock_guard lock(sendMutex_);
  // Stamps all later sends, whichever thread makes them, until the next call; 0 means no moment.
  answering_ = arrivedUs;
}

void SoundfontSynth::send(Send::Kind kind, int channel, int first, int second) {
  // Held to the end, so that the queue has one producer at a time and sends keep their order. The
  // gate is taken inside this lock, so no code holding the gate may take it.
  std::lock_guard lock(sendMutex_);
  // The values must fit 16 signed bits, as a 14-bit pitch bend does with its top of 16383.
  const Send sent{kind, static_cast<std::uint8_t>(channel), static_cast<std::int16_t>(first),
                  static_cast<std::int16_t>(second), answering_};
  // Only a render stalled for good fills the queue: what is sent then takes
  // effect at once rather than never.
  const bool behindQueued = queued_ != applied_.load(std::memory_order_acquire);
  // A send without a moment still queues behind waiting ones, or it would overtake them; a note's
  // end could then come before its start.
  if ((sent.arrivedUs != 0 || behindQueued) && queue_.push(sent)) {
    ++queued_;
    return;
  }
  ControlCall call(gate_);
  apply(sent);
}

// The caller must hold the gate, by enterBlock on the render thread or by a ControlCall elsewhere.
void SoundfontSynth::apply(const Send& send) {
  fluid_synth_t* synth = fluid_->synth();
  const int channel = send.channel;
  switch (send.kind) {
    case Send::noteOn:
      // In MIDI, a note-on with velocity 0 is a note-off.
      if (send.second > 0)
        fluid_synth_noteon(synth, channel, send.first, send.second);
      else
        fluid_synth_noteoff(synth, channel, send.first);
      break;
    case Send::programChange:
      fluid_synth_program_change(synth, channel, send.first);
      break;
    case Send::channelPressure:
      fluid_synth_channel_pressure(synth, channel, send.first);
      break;
    case Send::pitchBend:
      fluid_synth_pitch_bend(synth, channel, send.first);
      break;
    case Send::bankSelect:
      fluid_synth_bank_select(synth, channel, send.first);
      break;
    case Send::controlChange:
      fluid_synth_cc(synth, channel, send.first, send.second);
      break;
    case Send::allSoundOff:
      fluid_synth_all_sounds_off(synth, channel);
      break;
    case Send::allNotesOff:
      fluid_synth_all_notes_off(synth, channel);
      break;
    case Send::resetControllers:
      // Controller 121 is MIDI's Reset All Controllers.
      fluid_synth_cc(synth, channel, 121, 0);
      break;
    case Send::pitchBendRange:
      fluid_synth_pitch_wheel_sens(synth, channel, send.first);
      break;
  }
}

void SoundfontSynth::noteOn(int channel, int key, int velocity) { send(Send::noteOn, channel, key, velocity); }
void SoundfontSynth::programChange(int channel, int programme) { send(Send::programChange, channel, programme); }
void SoundfontSynth::channelPressure(int channel, int value) { send(Send::channelPressure, channel, value); }
void SoundfontSynth::pitchBend(int channel, int value) { send(Send::pitchBend, channel, value); }
void SoundfontSynth::bankSelect(int channel, int bank) { send(Send::bankSelect, channel, bank); }
void SoundfontSynth::controlChange(int channel, int number, int value) {
  send(Send::controlChange, channel, number, value);
}
void SoundfontSynth::allSoundOff(int channel) { send(Send::allSoundOff, channel); }
void SoundfontSynth::allNotesOff(int channel) { send(Send::allNotesOff, channel); }
void SoundfontSynth::resetControllers(int channel) { send(Send::resetControllers, channel); }
void SoundfontSynth::setPitchBendRange(int channel, int semitones) { send(Send::pitchBendRange, channel, semitones); }

std::vector<SoundingNote> SoundfontSynth::soundingNotes() const {
  ControlCall call(gate_);
  std::array<fluid_voice_t*, 256> voices{};
  // The -1 asks for the voices of all notes; the array starts out null, so the first null ends the
  // list.
  fluid_synth_get_voicelist(fluid_->synth(), voices.data(), static_cast<int>(voices.size()), -1);
  std::vector<SoundingNote> notes;
  for (fluid_voice_t* voice : voices) {
    if (!voice) break;
    // A released key still counts while the pedal sustains it; voices merely fading out do not.
    if (!fluid_voice_is_on(voice) && !fluid_voice_is_sustained(voice)) continue;
    SoundingNote note{fluid_voice_get_channel(voice), fluid_voice_get_key(voice),
                      fluid_voice_get_actual_velocity(voice)};
    // One note can sound on several voices, as with layered samples, and is listed once.
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
  }
  std::sort(notes.begin(), notes.end(), [](const SoundingNote& a, const SoundingNote& b) {
    return std::tie(a.channel, a.key) < std::tie(b.channel, b.key);
  });
  return notes;
}

// Reads the synth itself, so a programme change still in the queue does not show yet; the same
// holds for controller.
int SoundfontSynth::programme(int channel) const {
  ControlCall call(gate_);
  int fontId = 0, bank = 0, programme = 0;
  fluid_synth_get_program(fluid_->synth(), channel, &fontId, &bank, &programme);
  return programme;
}

int SoundfontSynth::controller(int channel, int number) const {
  ControlCall call(gate_);
  int value = 0;
  fluid_synth_get_cc(fluid_->synth(), channel, number, &value);
  return value;
}

}  // namespace platform::sound

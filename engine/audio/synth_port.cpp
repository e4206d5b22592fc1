/*
 * Turns MIDI messages into calls on a SoundFont synthesiser and adds harmonics on shadow channels.
 * sendToSynthPort runs the processors, then sendToSynth takes synthMutex and calls translate,
 * which hands notes and controllers to the helpers above it. Those helpers rely on the caller
 * holding the mutex and on a non-null synthesiser. The output mixer owns the synthesiser, so
 * closeSynthPort clears the shared pointer under the mutex before it removes the source.
 */
#include "engine/audio/synth_port.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "engine/audio/audio_output.h"
#include "engine/audio/background_playback.h"
#include "engine/midi/output_ports.h"
#include "engine/midi/port_numbers.h"
#include "engine/midi/processors.h"
#include "engine/problem_text.h"
#include "platform/midi/midi_ports.h"

namespace sound = platform::sound;

namespace {
// Semitones above the played note; a harmonic at or past the ceiling is left out. Pitch 60 gets
// all six, up to 94, while pitch 80 gets only 92 and 99, since 80 + 24 is already 104.
constexpr std::array<int, 6> kHarmonicIntervals{12, 19, 24, 28, 31, 34};
constexpr int kHarmonicsCeiling = 100;

// The port is sent to from the engine, the clock, the MIDI input and the
// file forwarding at once: this mutex keeps its tables and the calls that
// follow from them in one order. It is a leaf, never held across anything
// that locks, and the render thread never takes it.
std::mutex synthMutex;

struct SynthPortState {
  sound::SoundfontSynth* synth = nullptr;  // held by the output mixer
  sound::MixerHandle handle = 0;
  // A note held by the sostenuto pedal stays counted until that pedal lets it go.
  std::array<int, 16> notesOn{};
  std::array<int, 16> harmonicsChannelVolume{};
  // The damper value behind the shadow volume last sent. pedalLast is the one last received, which
  // may still wait for a note.
  std::array<int, 16> pedalApplied{};
  std::array<int, 16> pedalLast{};
  // A negative offset turns the harmonics off, whatever their level.
  int harmonicsBankOffset = 0;
  std::array<std::array<bool, 16>, 128> sostenutoHeld{};
  int presetCount = 0;
  std::string fontFile;
  int fineTuning = 8192;  // the port's, as last sent
};
SynthPortState state;  // under synthMutex
// Lets senders test the port without the mutex. It can change right after the test, so sendToSynth
// checks the pointer again under the lock.
std::atomic<bool> portOpen{false};

bool harmonicsOn(int channel) {
  return sustainHarmonicsVolume[channel].load(std::memory_order_relaxed) > 0 && state.harmonicsBankOffset >= 0;
}

void scaleSynthChannelVolume(int channel, int damper) {
  if (damper > state.pedalApplied[channel] && state.notesOn[channel] < 1) {
    // A pedal pressed while nothing sounds does not raise the harmonics.
    state.pedalLast[channel] = damper;
    return;
  }
  // Full volume with the pedal full down would give 128.
  int volume = std::min(127, state.harmonicsChannelVolume[channel] * damper / 126);
  state.synth->controlChange(channel + kHarmonicsChannelOffset, 7, volume);
  state.pedalApplied[channel] = damper;
  state.pedalLast[channel] = damper;
}

void noteOn(int channel, int pitch, int velocity) {
  sound::SoundfontSynth& synth = *state.synth;
  synth.noteOn(channel, pitch, velocity);
  ++state.notesOn[channel];
  if (!harmonicsOn(channel)) return;
  // A velocity of 100 at a harmonics level of 64 gives 50.
  int harmonicVelocity = velocity * sustainHarmonicsVolume[channel].load(std::memory_order_relaxed) / 128;
  // Making both values equal gets the next call past its early return, so a pedal pressed in
  // silence takes effect now, before the harmonics start.
  state.pedalApplied[channel] = state.pedalLast[channel];
  scaleSynthChannelVolume(channel, state.pedalLast[channel]);
  for (int interval : kHarmonicIntervals)
    if (pitch + interval < kHarmonicsCeiling)
      synth.noteOn(channel + kHarmonicsChannelOffset, pitch + interval, harmonicVelocity);
}

void noteOff(int channel, int pitch) {
  // The note off is swallowed and the note stays counted; sostenutoStep does both when the pedal
  // comes up. Harmonics are not stopped by a key release either: they end when harmonicsStep
  // receives 0.
  if (state.sostenutoHeld[pitch][channel]) return;
  --state.notesOn[channel];
  state.synth->noteOn(channel, pitch, 0);
}

void harmonicsStep(int channel, int value) {
  if (!harmonicsOn(channel)) return;
  scaleSynthChannelVolume(channel, value);
  if (value == 0)
    for (int shadow = kHarmonicsChannelOffset; shadow < kSynthChannels; ++shadow) state.synth->allNotesOff(shadow);
}

// A press only adds the keys now held: a key released since an earlier
// press keeps its mark, or its note would never stop.
void sostenutoStep(int channel, int value) {
  if (value > 64) {
    for (int pitch = 0; pitch < 128; ++pitch)
      if (heldNotes(pitch, channel) > 0) state.sostenutoHeld[pitch][channel] = true;
    return;
  }
  for (int pitch = 0; pitch < 128; ++pitch) {
    if (!state.sostenutoHeld[pitch][channel]) continue;
    // The mark goes, so that later note offs for this key pass through noteOff again.
    state.sostenutoHeld[pitch][channel] = false;
    --state.notesOn[channel];
    state.synth->noteOn(channel, pitch, 0);
  }
}

// Controllers 120, 121 and 123: the damper up, then the reset on the channel
// and its shadow.
void tuneChannel(int channel, int value) {
  sound::SoundfontSynth& synth = *state.synth;
  // Controllers 101 and 100 select registered parameter 1, fine tuning; 6 and 38 then carry the
  // high and low seven bits. The centre, 8192, is sent as 64 and 0, and 10000 as 78 and 16.
  synth.controlChange(channel, 0x65, 0);
  synth.controlChange(channel, 0x64, 1);
  synth.controlChange(channel, 0x06, value / 128);
  synth.controlChange(channel, 0x26, value % 128);
}

void resetChannel(int channel, void (sound::SoundfontSynth::*reset)(int)) {
  sound::SoundfontSynth& synth = *state.synth;
  synth.controlChange(channel, 64, 0);
  (synth.*reset)(channel);
  (synth.*reset)(channel + kHarmonicsChannelOffset);
  state.notesOn[channel] = 0;
  // A damper of 0 is never above the applied value, so this goes through although the note count
  // is now 0. It silences the shadow's volume and clears both pedal values.
  scaleSynthChannelVolume(channel, 0);
}

void controlChange(int channel, int number, int value) {
  sound::SoundfontSynth& synth = *state.synth;
  const int shadow = channel + kHarmonicsChannelOffset;
  switch (number) {
    case 0:
      synth.bankSelect(channel, value);
      // The harmonics may use another bank of the font: with an offset of 8, bank 0 on the channel
      // selects bank 8 on the shadow.
      if (harmonicsOn(channel)) synth.bankSelect(shadow, value + state.harmonicsBankOffset);
      break;
    case 7:
      synth.controlChange(channel, 7, value);
      if (sustainHarmonicsVolume[channel].load(std::memory_order_relaxed) > 0) {
        synth.controlChange(shadow, 7, value);
        // Kept as the base that scaleSynthChannelVolume multiplies by the damper.
        state.harmonicsChannelVolume[channel] = value;
      }
      break;
    case 1:
    case 5:
    case 10:
    case 11:
    case 65:
    case 84:
    case 91:
    case 93:
    case 126:
    case 127:
      synth.controlChange(channel, number, value);
      break;
    case 64:
      harmonicsStep(channel, value);
      // The channel itself gets only up or down, while the shadow volume follows the exact value.
      // A half pedal of 40 is sent as 127 here, but scales a shadow volume of 100 to 31.
      synth.controlChange(channel, 64, value > 0 ? 127 : 0);
      break;
    case 66:
      sostenutoStep(channel, value);
      harmonicsStep(channel, value);
      // Stored last: harmonicsStep must still see the old level when the pedal comes up, because a
      // level of 0 would make it return before it stops the shadow notes.
      sustainHarmonicsVolume[channel] = value;
      break;
    case 112:
      sustainHarmonicsVolume[channel] = value;
      break;
    case 120:
      resetChannel(channel, &sound::SoundfontSynth::allSoundOff);
      break;
    case 121:
      resetChannel(channel, &sound::SoundfontSynth::resetControllers);
      // The synthesiser's reset also drops the fine tuning, which a MIDI
      // device keeps: the port's tuning is the user's, not the score's.
      for (const int tuned : {channel, channel + kHarmonicsChannelOffset}) {
        tuneChannel(tuned, state.fineTuning);
        // Selects the null parameter, so that a stray data entry cannot alter the tuning just
        // restored.
        synth.controlChange(tuned, 0x65, 127);
        synth.controlChange(tuned, 0x64, 127);
      }
      break;
    case 123:
      resetChannel(channel, &sound::SoundfontSynth::allNotesOff);
      break;
    // Other controllers are dropped, among them data entry and the parameter selectors, so a score
    // cannot change the port's tuning through them.
    default:
      break;
  }
}

void translate(MidiMsg msg) {
  const int channel = midiMsgChannel(msg);
  const int data1 = midiMsgData1(msg);
  const int data2 = midiMsgData2(msg);
  sound::SoundfontSynth& synth = *state.synth;
  switch (midiMsgCommand(midiMsgStatus(msg))) {
    case 8:
      noteOff(channel, data1);
      break;
    case 9:
      // A note on with velocity 0 is a note off in MIDI.
      if (data2 > 0)
        noteOn(channel, data1, data2);
      else
        noteOff(channel, data1);
      break;
    case 0xB:
      controlChange(channel, data1, data2);
      break;
    case 0xC:
      // Sparse fonts have programmes past their preset count.
      if (!synth.hasPreset(channel, data1)) break;
      synth.programChange(channel, data1);
      if (harmonicsOn(channel)) synth.programChange(channel + kHarmonicsChannelOffset, data1);
      break;
    case 0xD:
      synth.channelPressure(channel, data1);
      break;
    case 0xE:
      // Two seven-bit halves make the 14-bit bend: 0 and 64 give 8192, the centre.
      synth.pitchBend(channel, data2 << 7 | data1);
      break;
    default:
      break;
  }
}

void logSoundfont(const sound::SoundfontInfo& info) {
  wxLogVerbose("Bass Midi SF2 open.");
  wxLogVerbose("  presets : %ld  ", static_cast<long>(info.presets));
  wxLogVerbose("  loaded : %ld  ", static_cast<long>(info.sampleBytes));
  wxLogVerbose("  name : %s  ", info.name);
  wxLogVerbose("  copyright : %s  ", info.copyright);
  wxLogVerbose("  comment : %s  ", info.comment);
}
}  // namespace

bool synthOpen() { return portOpen.load(std::memory_order_acquire); }

bool loadSoundfont(const std::string& file) {
  // Held through the load: a sender asks the synthesiser for its presets,
  // which an unload frees.
  std::lock_guard lock(synthMutex);
  // Cleared before the attempt, so a failed load leaves no font name and no presets behind. An
  // empty file name stops after the unload, without a message.
  state.fontFile.clear();
  state.presetCount = 0;
  if (state.synth) state.synth->unloadFont();
  if (file.empty()) return false;
  sound::SoundfontInfo info;
  // Only loadFont is given `error` to fill; this text serves when readSoundfontInfo fails.
  platform::Problem error = platform::problem("the file cannot be read as a SoundFont");
  // With no synthesiser the file is only checked and described, and its name is kept for those
  // made later.
  bool loaded = state.synth ? state.synth->loadFont(file, info, error) : sound::readSoundfontInfo(file, info);
  if (!loaded) {
    wxLogError(wxGetTranslation("Port Midi Bass : FontInit soundfount failed (err %s)"), problemText(error));
    return false;
  }
  logSoundfont(info);
  state.fontFile = file;
  state.presetCount = info.presets;
  return true;
}

bool openSynthPort(const std::string& soundfontFile, int latencyMs, int harmonicsLevel, int harmonicsBankOffset,
                   int volume) {
  {
    std::lock_guard lock(synthMutex);
    state.pedalLast.fill(0);
    state.pedalApplied.fill(0);
    state.harmonicsBankOffset = harmonicsBankOffset;
    state.fineTuning = 8192;
  }
  for (auto& level : sustainHarmonicsVolume) level = harmonicsLevel;
  portOpen = false;
  AudioOutput& audio = audioOutput();
  platform::Problem error;
  auto synth = sound::SoundfontSynth::create(static_cast<int>(audio.audioSampleRate), kSynthChannels, error);
  if (!synth) {
    wxLogError("%s (%s)", wxGetTranslation("port MIDI Bass ne peut pas etre ouvert"), problemText(error));
    return false;
  }
  sound::SoundfontSynth* made = synth.get();
  {
    std::lock_guard lock(synthMutex);
    // Set before the font is loaded, since loadSoundfont reaches the synthesiser through this
    // pointer. It also locks the mutex itself, hence the narrow scope.
    state.synth = made;
  }
  // The result is not tested: the port opens even without a font.
  loadSoundfont(soundfontFile);
  // A mixer that refuses the synthesiser destroys it: no sender may see it
  // from then on.
  std::lock_guard lock(synthMutex);
  // Without an output its own failure was told: a second line would name
  // the same one.
  sound::MixerHandle handle = audio.outputMixer ? audio.outputMixer->addSource(std::move(synth)) : 0;
  if (!handle) {
    state.synth = nullptr;
    if (audio.outputMixer) wxLogError("%s", wxGetTranslation("port MIDI Bass ne peut pas etre mixe"));
    return false;
  }
  state.handle = handle;
  if (!audio.outputMixer->setVolume(handle, static_cast<float>(volume) / 127.0f))
    wxLogError("%s", wxGetTranslation("Le volume du synthetiseur SoundFont ne peut pas etre regle"));
  wxLogVerbose(wxGetTranslation("Bass Midi ouvert. Latence reglee a %d ms. Sounfount avec %d programmes. "), latencyMs,
               state.presetCount);
  // Calls translate directly because the mutex is already held and sendToSynth would lock it
  // again. Going through controller 7 also sets the base volume of the shadows when the harmonics
  // level is above 0.
  for (int channel = 0; channel < 16; ++channel) translate(makeMidiMsg(0xB0 | channel, 7, 100));
  portOpen = true;
  equalizePortLatency(kSynthPort, latencyMs);
  return true;
}

void closeSynthPort() {
  sound::MixerHandle handle;
  bool wasOpen = portOpen.exchange(false);
  {
    std::lock_guard lock(synthMutex);
    // Taken under the lock but removed after it: once the pointer is null no sender can enter the
    // synthesiser, and the mutex is not held across the mixer's call.
    handle = std::exchange(state.handle, 0);
    state.synth = nullptr;
    state.presetCount = 0;
    state.fontFile.clear();
  }
  if (sound::Mixer* mixer = audioOutput().outputMixer.get(); mixer && handle) mixer->removeSource(handle);
  freeBackgroundStreams();
  if (wasOpen) wxLogVerbose(wxGetTranslation("Port Bass Midi ferme"));
}

void resetSynthPort() {
  std::lock_guard lock(synthMutex);
  state.notesOn.fill(0);
  state.harmonicsChannelVolume.fill(64);
  state.pedalApplied.fill(0);
  state.pedalLast.fill(0);
  state.harmonicsBankOffset = 0;
  for (auto& pitch : state.sostenutoHeld) pitch.fill(false);
}

MidiMsg sendToSynthPort(MidiMsg msg) {
  if (!synthOpen()) return 0;
  MidiMsg processed = processedForPort(msg, kSynthPort);
  if (processed) sendToSynth(processed);
  return processed;
}

void sendToSynth(MidiMsg msg) {
  std::lock_guard lock(synthMutex);
  // The port may have closed since sendToSynthPort tested it.
  if (!state.synth) return;
  // What a played note sets off keeps its place in the period it came in.
  state.synth->answer(platform::midi::answeredArrival());
  translate(msg);
  state.synth->answer(0);
}

void sendSynthFineTuning(int value) {
  std::lock_guard lock(synthMutex);
  if (!state.synth) return;
  // Remembered for controller 121, which has to send it again. The loop covers the shadows too, so
  // that harmonics stay in tune with their notes.
  state.fineTuning = value;
  for (int channel = 0; channel < kSynthChannels; ++channel) tuneChannel(channel, value);
}

void sendSynthPitchBendRange(int channel, int semitones) {
  std::lock_guard lock(synthMutex);
  if (state.synth) state.synth->setPitchBendRange(channel, semitones);
}

void clearSynthSostenuto() {
  std::lock_guard lock(synthMutex);
  for (auto& pitch : state.sostenutoHeld) pitch.fill(false);
}

int soundfontPresetCount() {
  std::lock_guard lock(synthMutex);
  return state.presetCount;
}

std::string currentSoundfontFile() {
  std::lock_guard lock(synthMutex);
  return state.fontFile;
}

const sound::SoundfontSynth* synthStream() {
  std::lock_guard lock(synthMutex);
  // The lock ends with the return, so the caller must keep the port from closing while it uses the
  // pointer.
  return state.synth;
}

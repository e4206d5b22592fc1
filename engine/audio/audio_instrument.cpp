#include "engine/audio/audio_instrument.h"

#include <mutex>

#include "engine/audio/audio_output.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/port_numbers.h"
#include "engine/midi/processors.h"

namespace {
// Notes reach the port from several threads; the inputs' pitches and the
// bend are kept in one order under this leaf mutex. The render thread never
// takes it: it reads the pitch, level and pan once per block.
std::mutex instrumentMutex;
float audioInputBendOffset = 0;  // semitones, under instrumentMutex

void applyPitch(AudioInput& input) {
  input.tempo->setSemitones(input.currentPitch - input.referencePitch + audioInputBendOffset);
}

void noteOn(int channel, int pitch, int velocity) {
  const float level = static_cast<float>(velocity) / 128.0f;
  for (AudioInput& input : audioOutput().inputs) {
    if (input.referenceChannel == channel) {
      input.referencePitch = pitch;
      // Until a note has set its pitch the input plays as it comes in: a
      // shift from no pitch at all would throw it octaves away.
      if (input.tempo && input.currentPitch >= 0) applyPitch(input);
    }
    if (input.playChannel == channel && input.tempo) {
      input.currentPitch = pitch;
      applyPitch(input);
      input.level->setVolume(level);
    }
  }
}

void controlChange(int channel, int number, int value) {
  for (AudioInput& input : audioOutput().inputs) {
    if (input.playChannel != channel || !input.level) continue;
    if (number == 7) input.level->setVolume(static_cast<float>(value) / 128.0f);
    if (number == 10) input.level->setPan(static_cast<float>(value) / 64.0f - 1.0f);
  }
}

void pitchBend(int channel, int value) {
  audioInputBendOffset = (static_cast<float>(value) / 8192.0f - 1.0f) * static_cast<float>(pitchBendRange[channel]);
  for (AudioInput& input : audioOutput().inputs)
    if (input.tempo && input.currentPitch >= 0) applyPitch(input);
}
}  // namespace

MidiMsg sendToAudioInstrument(MidiMsg msg) {
  if (!audioOutput().audioInstrumentOpen) return 0;
  MidiMsg out = processedForPort(msg, kAudioInstrumentPort);
  if (!out) return 0;
  std::lock_guard lock(instrumentMutex);
  if (!audioOutput().audioInstrumentOpen) return 0;
  const int channel = midiMsgChannel(out);
  if (isNoteOnMsg(out))
    noteOn(channel, midiMsgData1(out), midiMsgData2(out));
  else if (isControlChangeMsg(out))
    controlChange(channel, controllerNumber(out), controllerValue(out));
  else if (midiMsgCommand(midiMsgStatus(out)) == 0xE)
    pitchBend(channel, midiMsgData2(out) << 7 | midiMsgData1(out));
  return out;
}

void resetAudioInstrument() {
  std::lock_guard lock(instrumentMutex);
  audioInputBendOffset = 0;
  if (!audioOutput().audioInstrumentOpen) return;
  for (AudioInput& input : audioOutput().inputs) {
    if (input.tempo) input.tempo->setSemitones(0);
    input.currentPitch = -1;
  }
}

void openAudioInstrument() {
  std::lock_guard lock(instrumentMutex);
  audioInputBendOffset = 0;
  audioOutput().audioInstrumentOpen = true;
}

void closeAudioInstrument() {
  std::lock_guard lock(instrumentMutex);
  audioOutput().audioInstrumentOpen = false;
}

#pragma once
// The live audio inputs: each input in use is a channel of the low-latency
// device pushed into a stream of its own, re-pitched when notes play it,
// and placed in the input mixer that feeds the output.

#include <vector>

#include "engine/audio/audio_output.h"

// The device's input channels that the inputs in use read, each once, in
// order. Channels outside 0-5 are no input.
std::vector<int> usedInputChannels(const AudioInputRows& rows);
// GUI thread, before the device starts and with the inputs cleared: the
// input mixer and the inputs in use, each placed by its rank among them so
// that the gains stay within 0-1 whichever slots are used.
void openAudioInputs(AudioOutput& audio, const AudioInputRows& rows, int inputVolume);
// GUI thread, once the device has stopped and the mixers are freed.
void clearAudioInputs(AudioOutput& audio);

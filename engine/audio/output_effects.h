#pragma once
// The reverb and the chorus of the audio output, with the values the
// hardware document stores. Each is created by its first apply and tuned
// again by the next ones. GUI thread.

bool applyReverb(int inGain, int reverbMix, int reverbTime, int highFreqRatio);
void removeReverb();
bool applyChorus(int wetDryMix, int depth, int feedback, int frequency, int waveform, int delay, int phase);
void removeChorus();

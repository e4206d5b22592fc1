#pragma once
// The reverb and the chorus of the audio output, with the values the
// hardware document stores. Each is created by its first apply and tuned
// again by the next ones. GUI thread, with or without the engine lock: the
// settings page tunes them live, and every change of the output mixer
// holds the engine mutex, which these take themselves. The render thread
// never waits for them.

bool applyReverb(int inGain, int reverbMix, int reverbTime, int highFreqRatio);
void removeReverb();
bool applyChorus(int wetDryMix, int depth, int feedback, int frequency, int waveform, int delay, int phase);
void removeChorus();

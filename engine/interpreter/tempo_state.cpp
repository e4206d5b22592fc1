/*
 * Defines the shared tempo state, which starts at 500 ms a beat, or 120 beats a minute.
 */
#include "engine/interpreter/tempo_state.h"

std::atomic<int> tempoMsPerBeat{500};
TempoRecord currentTempoRecord;
bool currentMeterSimple = true;
bool playerTempoSet = false;
ScoreTempoReference scoreTempoReference;
int lastScoreVoice = -1;

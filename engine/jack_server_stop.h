#pragma once
// What the player is told when the JACK server under the devices stops.

// Any thread but JACK's own (the platform layer's notice thread): the stop
// is remembered for the GUI thread. Only the GUI thread logs it: a log call
// from a thread the toolkit did not make leaves toolkit state behind.
void noteJackServerStop();
// GUI thread: an error in the log, once for each stop noted since.
void reportJackServerStop();

#pragma once
// What the player is told when the JACK server under the devices stops.

// Any thread but JACK's own (the platform layer's notice thread): an error
// in the log.
void reportJackServerStop();

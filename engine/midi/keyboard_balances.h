#pragma once

// The velocity of a note-on of `pitch` on `channel` from MIDI-in device
// 0-5 through that device's keyboard balances, in list order.
int applyKeyboardBalances(int velocity, int pitch, int channel, int device);

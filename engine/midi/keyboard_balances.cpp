/*
 * Runs a velocity through each active balance of the device that matches the channel, each one
 * working on the previous result.
 */
#include "engine/midi/keyboard_balances.h"

#include "engine/numeric_helpers.h"
#include "engine/records/materiel.h"
#include "engine/solution.h"

int applyKeyboardBalances(int velocity, int pitch, int channel, int device) {
  const TavuMateriel* hardware = currentSolution ? currentSolution->hardware.get() : nullptr;
  if (!hardware || device < 0 || device >= kMidiInPorts || pitch < 0 || pitch > 127) return velocity;
  for (const BalanceRecord* balance : hardware->balanceLists[device]) {
    if (!balance->actif || (balance->chan != -1 && balance->chan != channel)) continue;
    // With marks 20 and 100, velocity 60 becomes 40 * 125 / 80 + 1 = 63.
    int lo = balance->minimum[pitch], hi = balance->maximum[pitch];
    // These marks map every velocity from 1 to 126 to itself.
    if (lo == 1 && hi == 126) continue;
    // Equal marks give the stretch no range: a step at the mark.
    if (hi == lo)
      velocity = velocity < lo ? 1 : 126;
    else
      velocity = clampInt((velocity - lo) * 125 / (hi - lo) + 1, 0, 127);
  }
  return velocity;
}

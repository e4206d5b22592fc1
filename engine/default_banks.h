#pragma once
// The synthesiser's default bank in its two qualities, as this machine has
// them installed: the standard General MIDI bank the hardware start-up
// always falls back on, and the larger one when the package is there.

#include <string>

#include "engine/hardware_startup.h"

struct DefaultBanks {
  std::string standard = kDefaultSoundfont;
  std::string highQuality = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
};

// GUI thread. Tests point the two paths at files of their own.
DefaultBanks& defaultBanks();

// A plain presence test of the file, which reads nothing: safe inside the
// engine lock.
bool bankInstalled(const std::string& path);

// The bank a synthesiser port that names no font of its own plays: the
// high-quality one when asked for and installed, else the standard one.
std::string defaultBankFor(bool highQuality);

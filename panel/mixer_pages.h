#pragma once
// The user's track mixer and the names of the sixteen tracks. The mixer's
// sliders are heard at once: each move writes the volumes the engine reads
// without its lock, and "Annuler" puts back the volumes the page opened
// with (or last saved). The names are kept apart for the translator and
// for the score.

#include <string>

#include "panel/page_description.h"

constexpr int kMixerTracks = 16;
inline const char* const kMasterSlider = "slMaitre";
inline const char* const kResetMixerBox = "cbresetmixer";
inline const char* const kNeutralButton = "bNeutre";
inline const char* const kPropagateButton = "bPropage";

std::string mixerSliderName(int track);
std::string trackNameField(int track);

// The record is the user document.
PageDescription mixerPage();
// The record is the translator or the score, by the context's document.
PageDescription trackNamesPage();

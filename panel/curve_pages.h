#pragma once
// The curve pages: the hardware's choice of the curves that act on all MIDI
// input and output, and one nine-point curve with its linked sliders, its
// ready-made neutral shapes and its drawing.

#include <string>

#include "panel/page_description.h"

PageDescription equaliserCompressorPage();
PageDescription curveTablePage();

// Window names of the curve page's controls, point i from 0 to 8.
std::string curveSlider(int point);
std::string curveAbscissa(int point);
inline const char* const kCurveLink = "fxLink";
inline const char* const kCurveDrawing = "courbe";
inline const char* const kEqualizerButton = "btEqualizer";
inline const char* const kCompressorButton = "btCompresseur";
// Why a curve whose abscissae do not rise is not saved (a message id).
inline const char* const kAbscissaeNotRising =
    "Les abscisses doivent etre strictement croissantes de gauche a droite. Courbe non enregistree.";

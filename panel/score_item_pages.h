#pragma once
// The score's item pages: a system (31) and a score event (32).

#include "panel/page_description.h"

PageDescription systemPage();
PageDescription eventPage();

// The key signature whose tonic is the pitch class `tonic`, with the
// fewest accidentals: the inverse of the compiler's tonic of a key.
int keyOfTonic(int tonic);

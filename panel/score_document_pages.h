#pragma once
// The pages of the score as a whole: the play order of its systems (27),
// the voice that interprets each track (28), the staff that shows each
// track (29) and the score's texts and inherited defaults (30). Each edits
// the `TavuPartition` its context holds.

#include "panel/page_description.h"

PageDescription systemsOrderPage();
PageDescription voicesPage();
PageDescription stavesPage();
PageDescription scoreInfoPage();

// The line of the play-order lists that stands for the end of the score.
inline const char* const kEndOfOrderLine = " ";

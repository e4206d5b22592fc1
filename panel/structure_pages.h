#pragma once
// The structure item pages: a programme set's name (38), chord (42),
// sequence (44), translator mapping (45), cell (46) and style (47).

#include "panel/page_description.h"

struct ChordRecord;

PageDescription nameOnlyPage();
// A selector's chord (role 1 to 5) shows only its channel and the
// selector's mode, and a sequence selector's chord its action too.
PageDescription chordPage(const ChordRecord& chord);
PageDescription sequencePage();
PageDescription translatorPage();
PageDescription cellPage();
PageDescription stylePage();

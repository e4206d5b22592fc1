#pragma once
// The names of the twelve chromatic degrees and which of them are strong
// (26): a list of the translator document, whichever tree opened it.

#include "panel/page_description.h"

PageDescription degreeNamesPage();

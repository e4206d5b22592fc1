#pragma once
// A preset list written to a presets file, or replaced by one: the
// buttons act at once, and nothing is left for OK.

#include "panel/page_description.h"

PageDescription presetsPage();

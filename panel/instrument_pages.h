#pragma once
// The hardware pages of the built-in instruments among the output ports:
// the soundfont synthesiser (port 5) and the five plug-in instrument slots
// (ports 7 to 11). They edit the hardware record; an instrument's page
// takes its slot, 0 to 4, as the context's second value. Only the fine
// tuning is heard before OK; the rest waits for a restart of the hardware.

#include "panel/page_description.h"

PageDescription sf2SynthPage();
PageDescription vstiOutputPage();

#pragma once
// The hardware pages of the audio side: the audio interface (the output
// device, its effect, the recording file and the output volume) and the
// audio instrument (six live inputs re-pitched by MIDI notes, its effect
// and its volume). Both edit the hardware record; the devices follow the
// record only after a hardware restart.

#include "panel/page_description.h"

// The low-latency device list is the one installed now: it is read here,
// outside the engine lock, and the page keeps it while it is shown.
PageDescription audioInterfacePage();
PageDescription audioInstrumentPage();

#pragma once
// The reverb and chorus page of the hardware record: the two effects of
// the audio output, heard as they are set. The page's boxes and sliders
// tune the running effects at once; OK stores them, "Annuler" puts the
// stored ones back on the output.

#include "panel/page_description.h"

PageDescription reverbChorusPage();

#pragma once
// The musical parameters page (40): a tuning's master volume, controller
// reset, keyboard picture, background playback, tempo range and time
// signature.

#include <string>

#include "panel/page_description.h"

PageDescription musicalParametersPage();

// The playback kind a file's extension stands for (an index into the
// playback kinds), -1 for an extension of no kind.
int playbackTypeOfFile(const std::string& path);

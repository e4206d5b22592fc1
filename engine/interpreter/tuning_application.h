#pragma once
// Applying a tuning or one channel programme to the running engine: the
// keyboard picture, background playback, resets, master volume, channel
// programmes and the tempo range.

#include <string>

#include "engine/records/tuning.h"

// The monitor's keyboard picture as the last tuning set it; read and
// written under logMutex.
struct KeyboardPicture {
  std::string path;
  std::string text;
  int x = 0;
  int y = 0;
};
KeyboardPicture keyboardPicture();
// Back to `path` without a text, as the monitor's reset asks.
void resetKeyboardPicture(const std::string& path);
// The score document a tuning asked the main window to open (taken under
// logMutex by the window-message pump).
std::string takePendingScoreFile();

// Engine thread inside engineMutex, or GUI thread inside the engine lock.
// `port` is -1, or the output port whose own tuning is applied.
void applyTuning(const Tuning* tuning, int port);
void applyProgramme(const ProgrammeRecord& programme, int port);

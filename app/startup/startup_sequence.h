#pragma once
// The program's start-up, run on a new main window before it shows.

class tavuDurmelin;

// Folders, configuration, language, the engine's threads, the empty
// solution, the layout and the last documents; the window's commands and
// its close bound.
void startUp(tavuDurmelin& frame);

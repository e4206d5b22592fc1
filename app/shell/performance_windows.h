#pragma once
// The performance windows the main window owns: made at start-up, shown
// where the display can show them, destroyed at exit. The engine reaches
// the control surface through the window services installed here.

#include "engine/neighbours.h"

class tavuVst;

void createMonitorWindow();
void createMouseWindow();
void createScoreWindow();
void createVstWindows();
void showMonitorWindow(bool show);
void showMouseSurface(bool show);
void showScoreWindow(bool show);
// Each frame as wanted; one whose editor is not open stays hidden.
void showVstWindows(bool show);
void destroyMonitorWindow();
void destroyMouseWindow();
void destroyScoreWindow();
void destroyVstWindows();
// The frame of the lowest slot that has one; none before they are made.
tavuVst* firstVstWindow();
// The pointers only, for windows their parent destroys.
void forgetPerformanceWindows();

// The control surface's part of the engine's window services.
void addControlSurfaceServices(WindowServices& windows);
// The plug-in editor frames' part.
void addVstWindowServices(WindowServices& windows);

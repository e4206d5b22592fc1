#pragma once
// The performance windows the main window owns: made at start-up, shown
// where the display can show them, destroyed at exit. The engine reaches
// the control surface through the window services installed here.

#include "engine/neighbours.h"

void createMonitorWindow();
void createMouseWindow();
void createScoreWindow();
void showMonitorWindow(bool show);
void showMouseSurface(bool show);
void showScoreWindow(bool show);
void destroyMonitorWindow();
void destroyMouseWindow();
void destroyScoreWindow();
// The pointers only, for windows their parent destroys.
void forgetPerformanceWindows();

// The control surface's part of the engine's window services.
void addControlSurfaceServices(WindowServices& windows);

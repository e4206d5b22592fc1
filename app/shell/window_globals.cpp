/*
 * Defines the pointers that the rest of the program shares; each can be null, so code that reads
 * one has to test it.
 */
#include "app/shell/window_globals.h"

Published<tavuDurmelin> mainFrame;
Published<wxTextCtrl> helpTextCtrl;
Published<tavuTreeScore> scoreTreeCtrl;
Published<tavuTreeMapper> translatorTreeCtrl;
Published<tavuTreeUser> userTreeCtrl;
Published<tavuTreeHardware> hardwareTreeCtrl;
Published<tavuClavier> monitorWindow;
Published<tavuSouris> controlSurfaceWindow;
Published<tavuScore> scoreWindow;
std::array<Published<tavuVst>, kVstSlots> vstWindows;
Published<tavuDialogProg> programmeDialog;

#pragma once
// The program's single windows. Other threads may read these pointers, so
// each is published whole and set to none before its window goes.

#include <wx/textctrl.h>
#include <wx/window.h>

#include <array>

#include "engine/audio/vst_slots.h"
#include "engine/published_pointer.h"

class tavuDurmelin;
class tavuTreeScore;
class tavuTreeMapper;
class tavuTreeUser;
class tavuTreeHardware;
class tavuClavier;
class tavuSouris;
class tavuScore;
class tavuVst;
class tavuDialogProg;

extern Published<tavuDurmelin> mainFrame;
extern Published<wxTextCtrl> helpTextCtrl;
extern Published<tavuTreeScore> scoreTreeCtrl;
extern Published<tavuTreeMapper> translatorTreeCtrl;
extern Published<tavuTreeUser> userTreeCtrl;
extern Published<tavuTreeHardware> hardwareTreeCtrl;
extern Published<tavuClavier> monitorWindow;
extern Published<tavuSouris> controlSurfaceWindow;
extern Published<tavuScore> scoreWindow;
// By VST slot.
extern std::array<Published<tavuVst>, kVstSlots> vstWindows;
extern Published<tavuDialogProg> programmeDialog;

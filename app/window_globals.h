#pragma once
// The program's single windows. Other threads may read these pointers, so
// each is published whole and set to none before its window goes.

#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/window.h>

#include "engine/published_pointer.h"

class tavuDurmelin;

extern Published<tavuDurmelin> mainFrame;
extern Published<wxWindow> settingsPanel;
extern Published<wxTextCtrl> helpTextCtrl;
extern Published<wxTreeCtrl> scoreTreeCtrl;
extern Published<wxTreeCtrl> translatorTreeCtrl;
extern Published<wxTreeCtrl> userTreeCtrl;
extern Published<wxTreeCtrl> hardwareTreeCtrl;

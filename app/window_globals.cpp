/*
 * Defines the single instance of each window pointer that the header declares extern.
 */
#include "app/window_globals.h"

Published<tavuDurmelin> mainFrame;
Published<wxWindow> settingsPanel;
Published<wxTextCtrl> helpTextCtrl;
Published<wxTreeCtrl> scoreTreeCtrl;
Published<wxTreeCtrl> translatorTreeCtrl;
Published<wxTreeCtrl> userTreeCtrl;
Published<wxTreeCtrl> hardwareTreeCtrl;

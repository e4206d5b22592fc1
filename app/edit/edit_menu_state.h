#pragma once
// The Edit menu's state.

class tavuDurmelin;

// The Edit menu for the selected item, the clipboard, the front tab's undo
// history and the settings page.
void updateEditMenu(tavuDurmelin& frame);

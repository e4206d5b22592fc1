#pragma once
// The Help menu's commands: the help book, the web site's pages, the update
// check and the about box.

class tavuDurmelin;

// Binds them on the main window, whose Help menu and the score window's
// reach them there.
void bindHelpCommands(tavuDurmelin& frame);

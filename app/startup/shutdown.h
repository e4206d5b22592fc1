#pragma once
// The main window's close: the questions, then the engine stopped, the
// configuration stored and everything torn down in order.

class tavuDurmelin;

// The close and the Quit command, bound on the window.
void bindClose(tavuDurmelin& frame);
// The configuration as a close stores it, written to its file now; false
// once the window has closed, or when the file could not be written. GUI
// thread.
bool storeConfiguration(tavuDurmelin& frame);

#pragma once
// The four status fields that the main window, the monitor and the score
// window show: the status message, the transposition with the master
// volume, the activity mark and the tempo. Writers store texts from any
// thread; the pump's tick shows what changed.

#include <string>

class tavuDurmelin;
class wxStatusBar;

// Any thread: "O" after a matched trigger, "+" after other traffic.
void setActivityMark(const std::string& text);

// GUI thread, on each tick.
void refreshStatusBar(tavuDurmelin& frame);
// GUI thread: the transposition field, with the note names of the moment.
void showTransposition(tavuDurmelin& frame);
// GUI thread: the width that shows the transposition field's longest text
// whole, in the user's language, with the bar's font.
int transpositionFieldWidth(const wxStatusBar& bar);

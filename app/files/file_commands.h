#pragma once
// The File menu's commands with undo and redo: the documents' and the
// solution's opens, news and saves, the recent files and the MIDI import.

#include <cstddef>

class tavuDurmelin;

// Binds them on the main window, whose menus, tool bar and accelerators and
// the score window's reach them there, with the tab change that relabels
// the File menu.
void bindFileCommands(tavuDurmelin& frame);

// Those longer than a line, each beside what it works with.
void saveAllDocuments(tavuDurmelin& frame);
void saveSolutionUnderNewName(tavuDurmelin& frame);
void chooseAndOpenSolution(tavuDurmelin& frame);
void startNewSolution(tavuDurmelin& frame);
void openRecentEntry(tavuDurmelin& frame, size_t entry);
void chooseAndImportMidi(tavuDurmelin& frame);

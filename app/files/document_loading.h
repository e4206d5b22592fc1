#pragma once
// Reading the documents into the main window, the opens and news, and the
// questions before a document with changes is replaced.

#include <wx/string.h>

#include <initializer_list>

class tavuDurmelin;

// Each reads its document from the file the solution names, then rebuilds
// its tree and restarts its undo history; true when the file was read. The
// hardware load restarts the hardware: true when every device started.
bool loadHardwareDocument(tavuDurmelin& frame);
bool loadUserDocument(tavuDurmelin& frame);
bool loadTranslatorDocument(tavuDurmelin& frame, bool applyResets);
bool loadScoreDocument(tavuDurmelin& frame, bool applyResets, bool raiseWindow);
// The score file a tuning asked for, after the question a replace asks.
void loadScoreAskedByTuning(tavuDurmelin& frame);

// The question before a modified document (by documentKind) is replaced,
// Yes saving it; false stops the command.
bool saveBeforeReplacing(tavuDurmelin& frame, int kind);
// The same for those of `kinds` that are modified, named in one question
// and saved in that order; asks nothing when none is.
bool askToSaveBeforeReplacing(tavuDurmelin& frame, std::initializer_list<int> kinds);

// Reads the document at `path`: one that cannot be read leaves the current
// one its name.
bool readDocumentFile(tavuDurmelin& frame, int kind, const wxString& path);
// The same for the open commands: the file goes to the top of the recent
// list once read, and the document's tab comes forward.
bool openDocumentFile(tavuDurmelin& frame, int kind, const wxString& path);
void openDocument(tavuDurmelin& frame, int kind);
void newDocument(tavuDurmelin& frame, int kind);

// What the front tab shows: its File menu labels, its help and its tree's
// selected item.
void showFrontTab(tavuDurmelin& frame);

#pragma once
// Writing the documents and the solution, and what shows which of them
// hold changes not yet written.

#include <wx/string.h>

class tavuDurmelin;

// Writes one document (by documentKind), asking for its file when it has
// none; false only when no file was chosen. A write that fails leaves the
// document marked modified.
bool saveDocument(tavuDurmelin& frame, int kind, bool plainXml);
bool chooseDocumentFile(tavuDurmelin& frame, int kind);
bool chooseSolutionFile(tavuDurmelin& frame);
// The four documents, then the solution file; false when no solution file
// was chosen.
bool saveSolutionAndReport(tavuDurmelin& frame);
bool saveHardwareDocument(tavuDurmelin& frame);
bool saveUserDocument(tavuDurmelin& frame);
void addToFileHistory(tavuDurmelin& frame, const wxString& path);

void markDocumentChanged(tavuDurmelin& frame, bool solutionModified);
// The commands that would lose a settings page's unapplied change.
void disableDocumentCommands(tavuDurmelin& frame);
void enableDocumentCommands(tavuDurmelin& frame);
// The tab, window and root titles, and the note names, after a document's
// state changed.
void refreshDocumentState(tavuDurmelin& frame);
void refreshRootLabels();

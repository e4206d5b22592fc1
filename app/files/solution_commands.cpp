// The commands that act on the whole solution or bring a file in another
// way: opening and creating a solution, the recent files, the MIDI import.

#include "app/files/solution_commands.h"

#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "app/edit/tree_selection.h"
#include "app/files/document_loading.h"
#include "app/files/document_saving.h"
#include "app/files/file_commands.h"
#include "app/files/undo_history.h"
#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "documents/document_loads.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "ui/document_files.h"
#include "ui/file_chooser.h"
#include "ui/panel_pages.h"
#include "ui/translate.h"

namespace {
// The kind a recent entry's extension names, -1 for none; 4 the solution.
constexpr int kSolutionEntry = 4;
int kindOfEntry(const wxString& path) {
  const wxString extension = wxFileName(path).GetExt();
  if (extension == "tvs") return kSolutionEntry;
  if (extension == "tvp") return scoreDocument;
  if (extension == "tvm") return hardwareDocument;
  if (extension == "tvt") return translatorDocument;
  if (extension == "tvu") return userDocument;
  return -1;
}
}  // namespace

bool saveSolutionBeforeReplacing(tavuDurmelin& frame) {
  // The solution file itself is written only when the user saves the
  // solution: its flag alone asks nothing.
  return askToSaveBeforeReplacing(frame, {translatorDocument, scoreDocument, userDocument, hardwareDocument});
}

bool loadSolutionDocument(tavuDurmelin& frame) {
  // The root and every record under it go: nothing may still point there.
  clearSelection(frame);
  clearPage();
  bool read;
  {
    wxBusyCursor busy;
    read = loadSolutionLocked(frame.solutionFileName.utf8_string());
  }
  if (!read) {
    wxLogError("%s %s", tr("Erreur ouverture fichier Solution"), frame.solutionFileName);
    return false;
  }
  markDocumentChanged(frame, false);
  // The loads below build every tree again with the new user's note names;
  // until then the trees still point into the documents just replaced.
  frame.labelledNoteNaming = currentSolution->user->nomnote;
  frame.labelledProgrammeNumbering = currentSolution->user->offsetprog;
  const bool hardwareOk = loadHardwareDocument(frame);
  loadUserDocument(frame);
  loadTranslatorDocument(frame, false);
  loadScoreDocument(frame, false, hardwareOk);
  return true;
}

bool readSolutionFile(tavuDurmelin& frame, const wxString& path) {
  const wxString previous = frame.solutionFileName;
  frame.solutionFileName = path;
  const bool read = loadSolutionDocument(frame);
  if (!read) frame.solutionFileName = previous;
  return read;
}

bool openSolutionFile(tavuDurmelin& frame, const wxString& path) {
  const bool read = readSolutionFile(frame, path);
  if (read) addToFileHistory(frame, path);
  return read;
}

void chooseAndOpenSolution(tavuDurmelin& frame) {
  if (!currentSolution || !saveSolutionBeforeReplacing(frame)) return;
  FileChoice choice{tr("Selectionner un fichier contenant une solution."),
                    tr("TavuSolution (*.tvs)|*.tvs;*.TVS|XML (*.xml)|*.xml;*.XML"),
                    wxFileName(frame.solutionFileName).GetPath(), "*.tvs", false};
  wxString path;
  if (!fileChooser().choose(&frame, choice, path)) return;
  wxBusyCursor busy;
  openSolutionFile(frame, path);
}

void startNewSolution(tavuDurmelin& frame) {
  if (!currentSolution || !saveSolutionBeforeReplacing(frame)) return;
  frame.solutionFileName.clear();
  loadSolutionDocument(frame);
}

void openRecentEntry(tavuDurmelin& frame, size_t entry) {
  wxFileHistory* history = frame.fileHistory.get();
  if (!currentSolution || !history || entry >= history->GetCount()) return;
  const wxString path = history->GetHistoryFile(entry);
  const int kind = kindOfEntry(path);
  if (path.empty() || kind < 0) return;
  if (kind == kSolutionEntry ? !saveSolutionBeforeReplacing(frame) : !saveBeforeReplacing(frame, kind)) return;
  // The entry keeps its place in the list, and the front tab stays.
  const bool read = kind == kSolutionEntry ? readSolutionFile(frame, path) : readDocumentFile(frame, kind, path);
  // A file gone or unreadable leaves the list; a damaged one stays, to be
  // mended and opened again.
  if (!read && !wxFileName::IsFileReadable(path)) history->RemoveFileFromHistory(entry);
}

void chooseAndImportMidi(tavuDurmelin& frame) {
  if (!currentSolution || !saveBeforeReplacing(frame, scoreDocument)) return;
  FileChoice choice{tr("Selectionner un fichier Midi"),
                    tr("Midi (*.mid;*.midi;*.kar)|*.mid;*.midi;*.kar;*.MID;*.MIDI;*.KAR|Karaoke (*.kar)|*.kar;*.KAR"),
                    wxFileName(wxString::FromUTF8(currentSolution->filescore)).GetPath(), "*.mid", false};
  wxString path;
  if (!fileChooser().choose(&frame, choice, path)) return;
  importMidiFile(frame, path.utf8_string());
}

void importMidiFile(tavuDurmelin& frame, const std::string& midiPath) {
  bool imported;
  {
    wxBusyCursor busy;
    imported = importMidiFileLocked(midiPath);
  }
  if (!imported) {
    // The score is as it was, and keeps its name.
    wxLogError(tr("Erreur ouverture fichier Midi %s"), wxString::FromUTF8(midiPath));
    return;
  }
  // The score exists only here until saved: no file is named for it, so
  // neither a save beside the MIDI file (perhaps in a folder not the
  // user's) nor a configuration naming a file never written; the close
  // asks, and the first save asks where.
  wxFileName suggested(wxStandardPaths::Get().GetDocumentsDir(), wxFileName(wxString::FromUTF8(midiPath)).GetName(),
                       "tvp");
  currentSolution->filescore.clear();
  frame.importedScoreName = suggested.GetFullPath();
  if (tavuTreeScore* tree = scoreTreeCtrl) {
    tree->buildScoreTree();
    selectTreeRoot(frame, *tree);
  }
  updateUndoHistory(frame, true, false, scoreDocument);
  currentSolution->score->modified = 1;
  refreshDocumentState(frame);
}

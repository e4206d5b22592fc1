#pragma once
// What the performance windows and the settings panel ask of the shell: the
// main window, its document trees and the programme chooser. The
// application installs its own at start-up; tests may install recording
// ones. While none is installed every call does nothing and answers
// nothing, as when the main window is gone. GUI thread only.

#include <wx/string.h>
#include <wx/treebase.h>

#include <optional>
#include <vector>

class wxCommandEvent;
class wxConfigBase;
class wxTreeCtrl;
class wxWindow;
struct ProgrammeRecord;
struct ScoreEvent;
struct SystemRecord;

// The settings the score window's menu opens in the main window's trees.
enum class SettingsShortcut { interpretation, visualisation, mixer, notation, colours, playModes };

class Shell {
 public:
  virtual ~Shell() = default;

  // The main window: the parent of the boxes the panel asks, raised or
  // closed by the score window.
  virtual wxWindow* mainWindow() { return nullptr; }
  virtual void raiseMainWindow() {}
  virtual void closeMainWindow() {}
  // The score window's own File and Help menu commands.
  virtual void openScore(wxCommandEvent&) {}
  virtual void openRecentFile(wxCommandEvent&) {}
  virtual void runAssistant(int /*mode*/) {}
  // Reads the score document again from its file.
  virtual void reloadScore() {}
  // Shows the main window at a settings item or at the played event.
  virtual void showSettingsItem(SettingsShortcut) {}
  virtual void selectPlayedEvent(int /*orderPosition*/, int /*eventPosition*/, int /*noteIndex*/) {}

  // The document commands follow the panel: a page with a change neither
  // applied nor cancelled disables them and enables OK and Cancel.
  virtual void markDocumentChanged(bool /*solutionModified*/) {}
  virtual void enableDocumentCommands() {}
  virtual void disableDocumentCommands() {}
  virtual void enableOkAndCancel(bool) {}
  virtual bool okEnabled() { return false; }
  // A saved change of a document: an undo step, its tab's mark.
  virtual void recordUndoStep(int /*documentKind*/) {}
  virtual void showHelpText(const wxString&) {}
  virtual wxConfigBase* configStore() { return nullptr; }

  // The document trees, by the tree a page was opened from.
  virtual wxString itemLabel(wxTreeCtrl&, const wxTreeItemId&) { return {}; }
  virtual void relabelSubtree(wxTreeCtrl&, const wxTreeItemId&) {}
  // Builds the tree again from its document and selects the item that
  // showed the same record, its page shown once the current event is over.
  virtual void rebuildTreeAt(wxTreeCtrl&, const wxTreeItemId&) {}
  // The score tree's measures of a system around a recompile that moves
  // an event: emptied before (none for another tree), opened again after
  // (the event's item).
  virtual std::optional<std::vector<int>> emptyFilledMeasures(wxTreeCtrl&, const SystemRecord*) { return {}; }
  virtual wxTreeItemId reopenMeasures(wxTreeCtrl&, SystemRecord*, const std::vector<int>&, const ScoreEvent*) {
    return {};
  }

  // The programme chooser: rebuilt when the ports change; the programme
  // the user chose in it, or none.
  virtual void rebuildProgrammeTree() {}
  virtual const ProgrammeRecord* chooseProgramme() { return nullptr; }
};

// The application's services, or the ones that do nothing. Installing none
// puts those back.
void installShell(Shell* shell);
Shell& shell();

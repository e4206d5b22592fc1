// What the Edit menu offers for the selected tree item and the clipboard:
// the names of what would be added or pasted, and which commands apply.

#include "app/edit/edit_menu_state.h"

#include <wx/translation.h>
#include <wx/utils.h>

#include <vector>

#include "app/edit/item_clipboard.h"
#include "app/shell/main_frame.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/solution.h"
#include "ui/panel_pages.h"
#include "ui/translate.h"

namespace {
// Differs from -1, the kind of an empty clipboard, so that the two cannot be confused.
constexpr int kAnyClipboard = -2;

// One answer of the Paste entry to a clipboard kind. A rule that is not enabled still names the
// entry: with a score event on the clipboard and a measure selected, Paste reads "evenement" but
// stays grey.
struct PasteRule {
  int clipboardKind;  // kAnyClipboard: whatever it holds
  const char* name;
  bool enabled;
};

// What the menu offers for one kind of selected item. The order of `paste` matters, as the first
// rule that fits the clipboard wins; with an empty list the entry keeps the disabled "item".
struct EditRow {
  int kind;
  const char* child;    // null: "fils", disabled
  const char* sibling;  // null: "frere", disabled
  bool copy, cut;
  std::vector<PasteRule> paste;
  bool play;
};

// The names are message keys that setEditEntry translates, so they must match the translation
// catalogue and not the text on screen. Folder rows can accept two sorts of clipboard: the slider
// folder takes a whole folder or a single slider, each under its own name. A kind added to the
// trees needs a row here before any of the item commands are enabled for it.
const std::vector<EditRow> kRows = {
    {kindSlider, nullptr, "curseurs", true, true, {{kindSlider, "curseurs", true}}, false},
    {kindProcessor, nullptr, "processeur", true, true, {{kindProcessor, "processeur", true}}, false},
    {kindBalance, nullptr, "equilibrage", false, true, {{kAnyClipboard, "equilibrage", false}}, false},
    {kindProgramme, nullptr, "Reglages MIDI", true, true, {{kindProgramme, "Reglages MIDI", true}}, true},
    {kindSetting, nullptr, nullptr, true, false, {{kindSetting, "Reglages", true}}, true},
    {kindNote, nullptr, "note", true, true, {{kindNote, "note", true}}, true},
    {kindChord, nullptr, "accord", true, true, {{kindChord, "accord", true}, {kindOwnedChord, "accord", true}}, true},
    {kindOwnedChord,
     nullptr,
     nullptr,
     true,
     false,
     {{kindChord, "accord", true}, {kindOwnedChord, "accord", true}},
     true},
    {kindSelector, nullptr, nullptr, true, false, {{kindSelector, "selecteur", true}}, false},
    {kindMapping, nullptr, "Translateur", true, true, {{kindMapping, "Translateur", true}}, false},
    {kindSequence, nullptr, "Sequence", true, true, {{kindSequence, "Sequence", true}}, false},
    {kindCell, nullptr, "cellule", true, true, {{kindCell, "cellule", true}}, false},
    {kindStyle, nullptr, "style", true, true, {{kindStyle, "style", true}}, false},
    {kindSystem, nullptr, "systeme", true, true, {{kindSystem, "systeme", true}}, false},
    {kindScoreEvent, nullptr, "evenement", true, true, {{kindScoreEvent, "evenement", true}}, false},
    {kindSliderFolder,
     "curseurs",
     nullptr,
     true,
     false,
     {{kindSliderFolder, "collection de curseurs", true}, {kindSlider, "curseurs", true}},
     false},
    {kindProcessorFolder,
     "processeur",
     nullptr,
     true,
     false,
     {{kindProcessorFolder, "collection de processeurs", true}, {kindProcessor, "processeur", true}},
     false},
    {kindBalanceFolder, "equilibrage", nullptr, false, false, {}, false},
    {kindProgrammeSetFolder,
     "Reglages MIDI",
     nullptr,
     true,
     false,
     {{kindProgrammeSetFolder, "collection de reglages MIDI", true}, {kindProgramme, "Reglages MIDI", true}},
     false},
    {kindNamedProgrammeSet,
     "Reglages MIDI",
     "collection de reglages MIDI",
     true,
     true,
     {{kindProgrammeSetFolder, "collection de reglages MIDI", true},
      {kindNamedProgrammeSet, "collection de reglages MIDI", true},
      {kindProgramme, "Reglages MIDI", true}},
     false},
    {kindNoteFolder,
     "note",
     nullptr,
     true,
     false,
     {{kindNoteFolder, "collection de notes", true}, {kindNote, "note", true}},
     false},
    {kindChordFolder,
     "accord",
     nullptr,
     true,
     false,
     {{kindChordFolder, "collection d accords", true}, {kindChord, "accord", true}},
     false},
    {kindSequenceFolder,
     "Sequence",
     nullptr,
     true,
     false,
     {{kindSequenceFolder, "collection de Sequences", true}, {kindSequence, "Sequence", true}},
     false},
    {kindMappingFolder,
     "Translateur",
     nullptr,
     true,
     false,
     {{kindMappingFolder, "collection de Translateurs", true}, {kindMapping, "Translateur", true}},
     false},
    {kindCellFolder,
     "cellule",
     nullptr,
     true,
     false,
     {{kindCellFolder, "collection de cellules", true}, {kindCell, "cellule", true}},
     false},
    {kindStyleFolder,
     "style",
     nullptr,
     true,
     false,
     {{kindStyleFolder, "collection de styles", true}, {kindStyle, "style", true}},
     false},
    {kindSystemFolder,
     "systeme",
     nullptr,
     true,
     false,
     {{kindSystemFolder, "collection de systemes", true}, {kindSystem, "systeme", true}},
     false},
    {kindMeasure,
     "evenement",
     nullptr,
     true,
     false,
     {{kindMeasure, "collection d'evenements", true}, {kindScoreEvent, "evenement", false}},
     false},
    {kindPresetFolder, "liste reglages", nullptr, true, false, {}, false},
    {kindComputerKeyboard,
     "touche",
     nullptr,
     true,
     false,
     {{kindComputerKeyboard, "collection de raccourcis", true}, {kindShortcut, "touche", true}},
     false},
    {kindShortcut, nullptr, "touche", true, true, {{kindShortcut, "touche", true}}, false},
};

// Null for a kind without a row, which updateEditMenu takes as nothing to offer. The pointer stays
// good because kRows never changes once built.
const EditRow* rowOf(int kind) {
  for (const EditRow& row : kRows)
    if (row.kind == kind) return &row;
  return nullptr;
}

// Here `kind` is the number of the front tab, 0 to 3, not the kind of a tree item. Each of these
// tabs has its own history in the solution, and any other tab answers false.
bool canUndo(TavuSolution& solution, int kind, bool forward) {
  switch (kind) {
    case 0:
      return forward ? solution.translatorUndo.canRedo : solution.translatorUndo.canUndo;
    case 1:
      return forward ? solution.scoreUndo.canRedo : solution.scoreUndo.canUndo;
    case 2:
      return forward ? solution.userUndo.canRedo : solution.userUndo.canUndo;
    case 3:
      return forward ? solution.hardwareUndo.canRedo : solution.hardwareUndo.canUndo;
    default:
      return false;
  }
}

// One Edit entry's label from its format, in the menu and, without its
// mnemonic mark, as the tool's help; and its state in both.
void setEditEntry(tavuDurmelin& frame, int id, const char* format, const char* name, bool enable) {
  // Format and name are translated separately and then joined. With both keys left as they are,
  // "&Coller %s" and "note" give "&Coller note", followed by the tab and the shortcut.
  const wxString label = wxString::Format(tr(format), tr(name));
  frame.editMenu->SetLabel(id, label);
  frame.editMenu->Enable(id, enable);
  // The window may have no tool bar; the menu entry is already up to date by then.
  if (!frame.toolBar) return;
  frame.toolBar->SetToolShortHelp(id, wxStripMenuCodes(label, wxStrip_Mnemonics));
  frame.toolBar->EnableTool(id, enable);
}

// SetLabel replaces the entry's whole text, so the shortcut after the tab has to be part of each
// new label or the entry would lose it. The same holds for the two functions below.
void addChildMenuItem(tavuDurmelin& frame, const char* name, bool enable) {
  setEditEntry(frame, ID_ADD_CHILD, "Ajouter %s\tCTRL-N", name, enable);
}

void addSiblingMenuItem(tavuDurmelin& frame, const char* name, bool enable) {
  setEditEntry(frame, ID_ADD_SIBLING, "Ajouter %s\tCTRL-B", name, enable);
}

void pasteMenuItem(tavuDurmelin& frame, const char* name, bool enable) {
  setEditEntry(frame, ID_PASTE_ITEM, "&Coller %s\tCTRL-A", name, enable);
}

// Goes through the menu bar and not editMenu, so the id is found in whichever menu holds it. For
// commands whose label never changes.
void enableCommand(tavuDurmelin& frame, int id, bool enable) {
  frame.GetMenuBar()->Enable(id, enable);
  if (frame.toolBar) frame.toolBar->EnableTool(id, enable);
}
}  // namespace

// Disables everything first and then enables what applies, so each early return below leaves a
// consistent, disabled menu. Nothing is remembered between calls: it has to run again whenever the
// selection, the clipboard, the front tab, an undo history or pageDirty changes.
void updateEditMenu(tavuDurmelin& frame) {
  addChildMenuItem(frame, "fils", false);
  addSiblingMenuItem(frame, "frere", false);
  enableCommand(frame, wxID_COPY, false);
  enableCommand(frame, wxID_CUT, false);
  pasteMenuItem(frame, "item", false);
  enableCommand(frame, ID_PLAY_ITEM, false);
  frame.editMenu->Enable(wxID_UNDO, false);
  frame.editMenu->Enable(wxID_REDO, false);
  TavuSolution* solution = currentSolution;
  // While pageDirty is set, even undo and redo stay disabled.
  if (pageDirty || !solution) return;
  // Set before the row is looked up, because undo depends on the front tab and not on the selected
  // item.
  frame.editMenu->Enable(wxID_UNDO, canUndo(*solution, frame.currentTab, false));
  frame.editMenu->Enable(wxID_REDO, canUndo(*solution, frame.currentTab, true));
  const EditRow* row = rowOf(frame.selectedKind);
  if (!row) return;
  // A null name leaves the disabled "fils" or "frere" set above.
  if (row->child) addChildMenuItem(frame, row->child, true);
  if (row->sibling) addSiblingMenuItem(frame, row->sibling, true);
  enableCommand(frame, wxID_COPY, row->copy);
  enableCommand(frame, wxID_CUT, row->cut);
  // With a named programme set selected and a programme on the clipboard, the first two rules fail
  // and the third enables "Reglages MIDI". An empty clipboard, kind -1, fits only a kAnyClipboard
  // rule.
  for (const PasteRule& rule : row->paste) {
    if (rule.clipboardKind == kAnyClipboard || rule.clipboardKind == frame.itemClipboard->kind()) {
      pasteMenuItem(frame, rule.name, rule.enabled);
      // Stops here so that a later rule cannot overwrite the name and state just set.
      break;
    }
  }
  enableCommand(frame, ID_PLAY_ITEM, row->play);
}

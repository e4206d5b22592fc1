// Selecting an item of a document tree: the main window remembers it, shows
// its help text and opens its settings page, with the leave question
// guarding a page change that was neither applied nor cancelled.

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_dispatch.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "panel/settings_panel.h"
#include "ui/document_files.h"
#include "ui/panel_pages.h"
#include "ui/tree_items.h"

int documentOfTree(const tavuTree& tree) {
  switch (tree.GetId()) {
    case ID_HARDWARE_TREE:
      return hardwareDocument;
    case ID_USER_TREE:
      return userDocument;
    case ID_TRANSLATOR_TREE:
      return translatorDocument;
    case ID_SCORE_TREE:
      return scoreDocument;
    default:
      return noDocument;
  }
}

namespace {

wxTreeItemId parentOf(const tavuTree& tree, const wxTreeItemId& item) {
  return item.IsOk() ? tree.GetItemParent(item) : wxTreeItemId();
}

// The kinds whose items the Edit menu acts on.
bool editable(int kind) {
  return kind == 1 || kind == 2 || (kind >= 4 && kind <= 16) || kind == 19 || (kind >= 21 && kind <= 26) ||
         kind == 28 || kind == kindShortcut;
}
}  // namespace

void tavuDurmelin::showHardwareItem(const wxTreeItemId& item) {
  if (tavuTree* tree = hardwareTreeCtrl.get()) showTreeItem(*tree, item, hardwareDocument);
}

void tavuDurmelin::showUserItem(const wxTreeItemId& item) {
  if (tavuTree* tree = userTreeCtrl.get()) showTreeItem(*tree, item, userDocument);
}

void tavuDurmelin::showTranslatorItem(const wxTreeItemId& item) {
  if (tavuTree* tree = translatorTreeCtrl.get()) showTreeItem(*tree, item, translatorDocument);
}

void tavuDurmelin::showScoreItem(const wxTreeItemId& item) {
  if (tavuTree* tree = scoreTreeCtrl.get()) showTreeItem(*tree, item, scoreDocument);
}

void tavuDurmelin::dispatchTreeItem(tavuTree& tree, const wxTreeItemId& item) {
  showTreeItem(tree, item, documentOfTree(tree));
}

void tavuDurmelin::showTreeItem(tavuTree& tree, const wxTreeItemId& item, int documentKind) {
  // Nothing without the tree's document (which has a modified mark).
  TavuSolution* solution = currentSolution;
  if (!solution || !documentModified(*solution, documentKind) || !item.IsOk()) return;
  selectedItem = item;
  selectedTree = &tree;
  selectedParent = parentOf(tree, item);
  selectedGrandparent = parentOf(tree, selectedParent);
  selectedGreatGrandparent = parentOf(tree, selectedGrandparent);
  selectedKind = tree.getItemKind(item);
  selectedExtra = tree.getItemExtra(item);
  selectedRecord = tree.getItemRecord(item);
  selectedIndex = tree.getItemIndex(item);
  selectedPosition = tree.getItemSiblingIndex(item);

  const TreeDispatchRow* row = findDispatchRow(documentKind, selectedKind, selectedExtra);
  if (!row) {
    clearPage();
    updateEditMenu();
    return;
  }
  const bool pluginJoystick = documentKind == hardwareDocument &&
                              (selectedKind == kindJoystick || selectedKind == kindJoystickAxis) &&
                              !currentSolution->hardware->joystickDll.empty();
  wxString help = wxGetTranslation(pluginJoystick ? "Parametrage joystick gere par dll externe" : row->help);
  if (row->number) help << selectedExtra + 1;
  if (row->hint) help << wxGetTranslation(kAddItemsHint);
  if (helpTextCtrl) helpTextCtrl->SetValue(help);
  if (selectedKind == kindScoreEvent && documentKind == scoreDocument) {
    if (const auto* event = static_cast<const ScoreEvent*>(selectedRecord))
      setStatusMessage(wxString::Format("#%d start=%ld duration=%d", selectedExtra, long(event->start), event->duration)
                           .utf8_string());
  }
  if (pluginJoystick || row->page == pageNone) {
    clearPage();
  } else {
    PageRequest request{
        item,  selectedParent, selectedGrandparent, selectedGreatGrandparent, selectedRecord, selectedIndex,
        &tree, documentKind,   selectedExtra,       selectedPosition};
    buildPage(row->page, request);
  }
  updateEditMenu();
}

void tavuDurmelin::clearSelection() {
  selectedItem = selectedParent = selectedGrandparent = selectedGreatGrandparent = wxTreeItemId();
  selectedTree = nullptr;
  selectedKind = selectedExtra = selectedPosition = -1;
  selectedRecord = nullptr;
  selectedIndex = 0;
}

void tavuDurmelin::reshowTreeSelection(tavuTree& tree) {
  const wxTreeItemId shown = tree.GetSelection();
  if (shown.IsOk())
    dispatchTreeItem(tree, shown);
  else
    clearPage();
}

void tavuDurmelin::watchTreeRemovals() {
  // The selection never outlives its item: it is forgotten as the item
  // goes, and what the tree then selects is shown once the change is over.
  tavuTree::beforeRemoval = [](tavuTree& tree, const wxTreeItemId& item) {
    // Nor does the page's item, which a save relabels.
    if (tavuPanel* panel = settingsPanel) panel->forgetRemovedItem(tree, item);
    tavuDurmelin* frame = mainFrame;
    if (!frame || frame->selectedTree != &tree || !isWithin(tree, frame->selectedItem, item)) return;
    frame->clearSelection();
    const wxWindowID id = tree.GetId();
    frame->CallAfter([id] {
      tavuDurmelin* now = mainFrame;
      if (!now) return;
      auto* found = dynamic_cast<tavuTree*>(now->FindWindow(id));
      // A load shows its new root itself.
      if (found && !(now->selectedTree == found && now->selectedItem.IsOk())) now->reshowTreeSelection(*found);
    });
  };
}

bool tavuDurmelin::leavePage() {
  if (!pageDirty) return true;
  const int answer = wxMessageBox(wxGetTranslation("Changements non encore valide. Continuer ?"),
                                  wxGetTranslation("Modification"), wxYES_NO | wxICON_QUESTION, this);
  if (answer != wxYES) return false;
  pageDirty = false;
  return true;
}

void tavuDurmelin::onTreeSelChanged(wxTreeEvent& event) {
  if (auto* tree = dynamic_cast<tavuTree*>(event.GetEventObject())) dispatchTreeItem(*tree, event.GetItem());
}

void tavuDurmelin::onTreeSelChanging(wxTreeEvent& event) {
  if (!leavePage()) event.Veto();
}

void tavuDurmelin::onPageChanging(wxBookCtrlEvent& event) {
  if (!leavePage()) event.Veto();
}

void tavuDurmelin::onTreeRightClick(wxTreeEvent& event) {
  auto* tree = dynamic_cast<tavuTree*>(event.GetEventObject());
  if (!tree) return;
  // The question comes before the clicked item shows, so that a No leaves
  // the tree and the selection describing the same item.
  if (event.GetItem() != tree->GetSelection() && !leavePage()) return;
  dispatchTreeItem(*tree, event.GetItem());
  if (selectedTree && selectedItem.IsOk()) selectedTree->SelectItem(selectedItem);
  popupEditMenu();
}

void tavuDurmelin::popupEditMenu() {
  if (!editable(selectedKind)) return;
  // A menu of the menu bar cannot pop up: a copy with its labels and
  // states of the moment does.
  wxMenu popup;
  for (const wxMenuItem* item : editMenu->GetMenuItems()) {
    if (item->IsSeparator()) {
      popup.AppendSeparator();
      continue;
    }
    popup.Append(item->GetId(), item->GetItemLabel().BeforeFirst('\t'), item->GetHelp())->Enable(item->IsEnabled());
  }
  PopupMenu(&popup);
}

void tavuDurmelin::onScoreTreeExpanding(wxTreeEvent& event) {
  tavuTreeScore* tree = scoreTreeCtrl;
  if (!tree) return;
  const wxTreeItemId item = event.GetItem();
  switch (tree->getItemKind(item)) {
    case kindScoreEvent:
      tree->addEventChordLazily(item, tree->itemRecord<ScoreEvent>(item));
      break;
    case kindMeasure:
      tree->addMeasureEventsLazily(item, tree->itemRecord<ScoreEventList>(item), tree->getItemSiblingIndex(item));
      break;
    case kindMeasureFolder:
      tree->addMeasuresLazily(item, reinterpret_cast<SystemRecord*>(tree->getItemIndex(item)));
      break;
    default:
      break;
  }
}

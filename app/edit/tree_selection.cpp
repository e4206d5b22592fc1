// Selecting an item of a document tree: the main window remembers it, shows
// its help text and opens its settings page, with the leave question
// guarding a page change that was neither applied nor cancelled.

#include "app/edit/tree_selection.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/edit/edit_menu_state.h"
#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/tree_dispatch.h"
#include "app/trees/tree_item_kinds.h"
#include "app/trees/tree_relabels.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "panel/settings_panel.h"
#include "ui/document_files.h"
#include "ui/panel_pages.h"
#include "ui/tree_items.h"

// The window id decides, not the class, so a tree must be created with one of these four ids to
// have a document.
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

// An invalid item gives an invalid parent instead of reaching the tree control, so ancestors can
// be chained past the root: for the root itself, all three come out invalid.
wxTreeItemId parentOf(const tavuTree& tree, const wxTreeItemId& item) {
  return item.IsOk() ? tree.GetItemParent(item) : wxTreeItemId();
}

// The kinds whose items the Edit menu acts on.
bool editable(int kind) {
  // Kinds 3, 17, 18, 20 and 27 fall between the ranges and pass only if one of them is
  // kindShortcut. The -1 of a cleared selection matches no range, so no menu pops up for it.
  return kind == 1 || kind == 2 || (kind >= 4 && kind <= 16) || kind == 19 || (kind >= 21 && kind <= 26) ||
         kind == 28 || kind == kindShortcut;
}

// Fills the whole selection first, then looks up what to display for it. The steps after that read
// the frame's fields, not the tree, so the fields must be complete before the lookup.
void showTreeItem(tavuDurmelin& frame, tavuTree& tree, const wxTreeItemId& item, int documentKind) {
  // Nothing without the tree's document (which has a modified mark).
  TavuSolution* solution = currentSolution;
  // Returning here leaves the previous selection and page untouched.
  if (!solution || !documentModified(*solution, documentKind) || !item.IsOk()) return;
  frame.selectedItem = item;
  frame.selectedTree = &tree;
  frame.selectedParent = parentOf(tree, item);
  frame.selectedGrandparent = parentOf(tree, frame.selectedParent);
  frame.selectedGreatGrandparent = parentOf(tree, frame.selectedGrandparent);
  frame.selectedKind = tree.getItemKind(item);
  frame.selectedExtra = tree.getItemExtra(item);
  frame.selectedRecord = tree.getItemRecord(item);
  frame.selectedIndex = tree.getItemIndex(item);
  frame.selectedPosition = tree.getItemSiblingIndex(item);

  // An item without a row stays selected, so the Edit menu can still act on it; only its page is
  // cleared.
  const TreeDispatchRow* row = findDispatchRow(documentKind, frame.selectedKind, frame.selectedExtra);
  if (!row) {
    clearPage();
    updateEditMenu(frame);
    return;
  }
  // Once the hardware names a joystick dll, joystick and axis items get a help text of their own
  // and no settings page.
  const bool pluginJoystick = documentKind == hardwareDocument &&
                              (frame.selectedKind == kindJoystick || frame.selectedKind == kindJoystickAxis) &&
                              !currentSolution->hardware->joystickDll.empty();
  wxString help = wxGetTranslation(pluginJoystick ? "Parametrage joystick gere par dll externe" : row->help);
  // The extra counts from zero and is shown from one: an extra of 0 ends the help text with 1.
  if (row->number) help << frame.selectedExtra + 1;
  if (row->hint) help << wxGetTranslation(kAddItemsHint);
  if (helpTextCtrl) helpTextCtrl->SetValue(help);
  if (frame.selectedKind == kindScoreEvent && documentKind == scoreDocument) {
    if (const auto* event = static_cast<const ScoreEvent*>(frame.selectedRecord))
      setStatusMessage(
          wxString::Format("#%d start=%ld duration=%d", frame.selectedExtra, long(event->start), event->duration)
              .utf8_string());
  }
  if (pluginJoystick || row->page == pageNone) {
    clearPage();
  } else {
    // The values are given by position, so their order must follow PageRequest. They include the
    // raw record pointer, which is why an edit that frees a record clears the page first.
    PageRequest request{item,
                        frame.selectedParent,
                        frame.selectedGrandparent,
                        frame.selectedGreatGrandparent,
                        frame.selectedRecord,
                        frame.selectedIndex,
                        &tree,
                        documentKind,
                        frame.selectedExtra,
                        frame.selectedPosition};
    buildPage(row->page, request);
  }
  // Comes last because the menu's state depends on the selection just stored.
  updateEditMenu(frame);
}

bool isFrontTree(const tavuDurmelin& frame, const tavuTree& tree) {
  return frame.notebook && frame.notebook->GetCurrentPage() == &tree;
}
}  // namespace

void dispatchTreeItem(tavuDurmelin& frame, tavuTree& tree, const wxTreeItemId& item) {
  showTreeItem(frame, tree, item, documentOfTree(tree));
}

// SelectItem normally raises the change event, whose handler does the showing. The test that
// follows covers the case where no event came, and skips a tree behind another tab.
void selectTreeItem(tavuDurmelin& frame, tavuTree& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  tree.SelectItem(item);
  // The root a build adds is selected already, and raises no event.
  if (isFrontTree(frame, tree) && (frame.selectedTree != &tree || frame.selectedItem != item))
    dispatchTreeItem(frame, tree, item);
}

// An empty tree has an invalid root, which selectTreeItem ignores.
void selectTreeRoot(tavuDurmelin& frame, tavuTree& tree) { selectTreeItem(frame, tree, tree.GetRootItem()); }

// Like its three siblings below, this shows the item without moving the tree's own highlight, and
// does nothing while the tree does not exist.
void showHardwareItem(tavuDurmelin& frame, const wxTreeItemId& item) {
  if (tavuTree* tree = hardwareTreeCtrl.get()) showTreeItem(frame, *tree, item, hardwareDocument);
}

void showUserItem(tavuDurmelin& frame, const wxTreeItemId& item) {
  if (tavuTree* tree = userTreeCtrl.get()) showTreeItem(frame, *tree, item, userDocument);
}

void showTranslatorItem(tavuDurmelin& frame, const wxTreeItemId& item) {
  if (tavuTree* tree = translatorTreeCtrl.get()) showTreeItem(frame, *tree, item, translatorDocument);
}

void showScoreItem(tavuDurmelin& frame, const wxTreeItemId& item) {
  if (tavuTree* tree = scoreTreeCtrl.get()) showTreeItem(frame, *tree, item, scoreDocument);
}

// Refreshes one branch, from the highest valid ancestor down. For an item directly under the root
// the first two are invalid, so the refresh starts at the root. Call it before clearSelection,
// which forgets the tree and makes this do nothing.
void relabelAroundSelection(tavuDurmelin& frame) {
  if (!frame.selectedTree) return;
  for (const wxTreeItemId& item :
       {frame.selectedGreatGrandparent, frame.selectedGrandparent, frame.selectedParent, frame.selectedItem})
    if (item.IsOk()) return refreshLabelsRecursive(*frame.selectedTree, item);
}

// Kind, extra and position become -1 because 0 is a usable value. With the tree null, the removal
// hook ignores the items an edit deletes afterwards, so edits clear first and reshow the selection
// themselves.
void clearSelection(tavuDurmelin& frame) {
  frame.selectedItem = frame.selectedParent = frame.selectedGrandparent = frame.selectedGreatGrandparent =
      wxTreeItemId();
  frame.selectedTree = nullptr;
  frame.selectedKind = frame.selectedExtra = frame.selectedPosition = -1;
  frame.selectedRecord = nullptr;
  frame.selectedIndex = 0;
}

// Follows the tree's own selection, not the frame's, and builds the page again even if the same
// item is still selected.
void reshowTreeSelection(tavuDurmelin& frame, tavuTree& tree) {
  const wxTreeItemId shown = tree.GetSelection();
  if (shown.IsOk())
    dispatchTreeItem(frame, tree, shown);
  else
    clearPage();
}

void watchTreeRemovals() {
  // The selection never outlives its item: it is forgotten as the item
  // goes, and what the tree then selects is shown once the change is over.
  tavuTree::beforeRemoval = [](tavuTree& tree, const wxTreeItemId& item) {
    // Nor does the page's item, which a save relabels.
    if (tavuPanel* panel = settingsPanel) panel->forgetRemovedItem(tree, item);
    tavuDurmelin* frame = mainFrame;
    // Removing an ancestor counts too: deleting a folder forgets a selected element inside it.
    if (!frame || frame->selectedTree != &tree || !isWithin(tree, frame->selectedItem, item)) return;
    clearSelection(*frame);
    const wxWindowID id = tree.GetId();
    // The id is captured instead of the tree because the call runs later, when the tree or the
    // main window may be gone; both are looked up again then.
    frame->CallAfter([id] {
      tavuDurmelin* now = mainFrame;
      if (!now) return;
      auto* found = dynamic_cast<tavuTree*>(now->FindWindow(id));
      // A load shows its new root itself.
      if (found && !(now->selectedTree == found && now->selectedItem.IsOk())) reshowTreeSelection(*now, *found);
    });
  };
}

namespace {
// True when no unconfirmed page change is lost: none, or the user lets it go.
bool leavePage(tavuDurmelin& frame) {
  if (!pageDirty) return true;
  const int answer = wxMessageBox(wxGetTranslation("Changements non encore valide. Continuer ?"),
                                  wxGetTranslation("Modification"), wxYES_NO | wxICON_QUESTION, &frame);
  if (answer != wxYES) return false;
  // Clearing the mark keeps the same change from asking twice, as when a right click asks and then
  // selects the item, which raises the changing event.
  pageDirty = false;
  return true;
}

// Acts on the kind the frame remembers, so the clicked item must have been shown first.
void popupEditMenu(tavuDurmelin& frame) {
  if (!editable(frame.selectedKind)) return;
  // A menu of the menu bar cannot pop up: a copy with its labels and
  // states of the moment does.
  wxMenu popup;
  for (const wxMenuItem* item : frame.editMenu->GetMenuItems()) {
    if (item->IsSeparator()) {
      popup.AppendSeparator();
      continue;
    }
    // The text before the tab drops the shortcut: "Copy\tCtrl+C" becomes "Copy". Keeping the id
    // sends the command to the same handler as the menu bar's entry.
    popup.Append(item->GetId(), item->GetItemLabel().BeforeFirst('\t'), item->GetHelp())->Enable(item->IsEnabled());
  }
  // PopupMenu returns only once the menu has closed, so a local menu lives long enough.
  frame.PopupMenu(&popup);
}

void showRightClickedItem(tavuDurmelin& frame, wxTreeEvent& event) {
  auto* tree = dynamic_cast<tavuTree*>(event.GetEventObject());
  if (!tree) return;
  // The question comes before the clicked item shows, so that a No leaves
  // the tree and the selection describing the same item.
  if (event.GetItem() != tree->GetSelection() && !leavePage(frame)) return;
  dispatchTreeItem(frame, *tree, event.GetItem());
  // Moves the tree's highlight to the item already shown, so that menu, page and highlight agree.
  if (frame.selectedTree && frame.selectedItem.IsOk()) frame.selectedTree->SelectItem(frame.selectedItem);
  popupEditMenu(frame);
}

// Runs before the branch opens, so its children exist by the time it is drawn. A measure's record
// is the event list and its sibling index tells which measure to fill; a measure folder finds its
// system in the index word.
void openScoreBranch(wxTreeEvent& event) {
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
}  // namespace

// Tree events travel up to the frame, so one handler per id serves there. The handlers live in the
// frame, which keeps the captured reference valid.
void bindTreeEvents(tavuDurmelin& frame) {
  for (const int id : {ID_HARDWARE_TREE, ID_USER_TREE, ID_TRANSLATOR_TREE, ID_SCORE_TREE}) {
    frame.Bind(
        wxEVT_TREE_SEL_CHANGED,
        [&frame](wxTreeEvent& event) {
          if (auto* tree = dynamic_cast<tavuTree*>(event.GetEventObject()))
            dispatchTreeItem(frame, *tree, event.GetItem());
        },
        id);
    frame.Bind(
        wxEVT_TREE_SEL_CHANGING,
        [&frame](wxTreeEvent& event) {
          // The changing event comes before the selection moves, so a veto leaves the old item
          // selected with its unconfirmed page.
          if (!leavePage(frame)) event.Veto();
        },
        id);
    frame.Bind(
        wxEVT_TREE_ITEM_RIGHT_CLICK, [&frame](wxTreeEvent& event) { showRightClickedItem(frame, event); }, id);
  }
  frame.Bind(wxEVT_TREE_ITEM_EXPANDING, openScoreBranch, ID_SCORE_TREE);
  // Changing tabs would leave the page as well, so it asks the same question, and a No keeps the
  // current tab.
  frame.Bind(
      wxEVT_NOTEBOOK_PAGE_CHANGING,
      [&frame](wxBookCtrlEvent& event) {
        if (!leavePage(frame)) event.Veto();
      },
      ID_NOTEBOOK);
}

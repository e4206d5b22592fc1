// The Edit menu follows the selected item, the clipboard, the undo history
// of the front tab and an unapplied page change.

#include "app/edit/edit_menu_state.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "app/edit/item_clipboard.h"
#include "app/files/undo_history.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"
#include "ui/panel_pages.h"

namespace {
using EditMenuState = MainWindowTest;

// An '&' before a letter; "&" alone between blanks is a word.
bool hasMnemonicMark(const wxString& text) {
  // The search resumes one place past each '&', so every one in the text is looked at. "&Coller"
  // counts because a letter follows, "A & B" does not, and a '&' at the very end is kept from
  // reading past the text by the size test.
  for (size_t at = text.find('&'); at != wxString::npos; at = text.find('&', at + 1))
    if (at + 1 < text.size() && text[at + 1] != ' ') return true;
  return false;
}

TEST_F(EditMenuState, TheEntriesFollowTheSelectionAndTheClipboard) {
  // The labels expected below are French, so the language is set before the window opens. The last
  // argument makes it replace a value already in the environment.
  setenv("LANG", "fr_FR.UTF-8", 1);
  open();
  // selected and clipboard are item kinds, with -1 for an empty clipboard. The three words
  // complete the menu labels, and the flags say which commands must be enabled.
  struct Case {
    int selected;
    int clipboard;
    const char* child;
    const char* sibling;
    const char* paste;
    bool childOn, siblingOn, copy, cut, pasteOn, play;
  };
  // A word and its state are checked apart. With a measure selected and a score event held, paste
  // reads "événement" yet is off; with a measure held it reads "collection d'événements" and is
  // on.
  const Case cases[] = {
      {kindBalance, kindBalance, "fils", "équilibrage", "équilibrage", false, true, false, true, false, false},
      {kindMeasure, kindScoreEvent, "événement", "frère", "événement", true, false, true, false, false, false},
      {kindMeasure, kindMeasure, "événement", "frère", "collection d'événements", true, false, true, false, true,
       false},
      {kindChord, kindOwnedChord, "fils", "accord", "accord", false, true, true, true, true, true},
      {kindChordFolder, kindOwnedChord, "accord", "frère", "item", true, false, true, false, false, false},
      {kindSetting, -1, "fils", "frère", "item", false, false, true, false, false, true},
      {kindHardwareRoot, kindNote, "fils", "frère", "item", false, false, false, false, false, false},
      {kindShortcut, kindShortcut, "fils", "touche", "touche", false, true, true, true, true, false},
  };
  wxMenuBar& menus = *frame->GetMenuBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.selected << " clipboard " << c.clipboard);
    frame->selectedKind = c.selected;
    // Only a kind is held, with a null record, so the labels and states have to come from the two
    // kinds alone.
    frame->itemClipboard->hold(c.clipboard, nullptr);
    // selectedKind was written directly and no tree item was clicked, so the menu has to be
    // refreshed by hand.
    updateEditMenu(*frame);
    EXPECT_EQ(menus.GetLabel(ID_ADD_CHILD), wxString::Format("Ajouter %s\tCTRL-N", wxString::FromUTF8(c.child)));
    EXPECT_EQ(menus.GetLabel(ID_ADD_SIBLING), wxString::Format("Ajouter %s\tCTRL-B", wxString::FromUTF8(c.sibling)));
    EXPECT_EQ(menus.GetLabel(ID_PASTE_ITEM), wxString::Format("&Coller %s\tCTRL-A", wxString::FromUTF8(c.paste)));
    EXPECT_EQ(frame->toolBar->GetToolShortHelp(ID_PASTE_ITEM),
              wxString::Format("Coller %s\tCTRL-A", wxString::FromUTF8(c.paste)))
        << "the menu's label without its mnemonic mark";
    // Walks the whole toolbar, not just the paste button, since a mark left in any tip would show
    // as a plain '&'.
    for (size_t tool = 0; tool < frame->toolBar->GetToolsCount(); ++tool) {
      const wxString help = frame->toolBar->GetToolByPos(tool)->GetShortHelp();
      EXPECT_FALSE(hasMnemonicMark(help)) << help;
    }
    const std::pair<int, bool> states[] = {{ID_ADD_CHILD, c.childOn},  {ID_ADD_SIBLING, c.siblingOn},
                                           {wxID_COPY, c.copy},        {wxID_CUT, c.cut},
                                           {ID_PASTE_ITEM, c.pasteOn}, {ID_PLAY_ITEM, c.play}};
    for (const auto& [id, on] : states) {
      EXPECT_EQ(menus.IsEnabled(id), on) << id;
      EXPECT_EQ(frame->toolBar->GetToolEnabled(id), on) << id;
    }
    // wxID_PASTE is a separate command from ID_PASTE_ITEM and stays off in every row, even where
    // pasting an item is possible.
    EXPECT_FALSE(menus.IsEnabled(wxID_PASTE));
  }
}

TEST_F(EditMenuState, AnUnappliedPageAndTheUndoHistoryDecideUndoAndRedo) {
  open();
  frame->currentTab = translatorDocument;
  frame->selectedKind = kindStyle;
  // The record changes before the history is updated, so there is a difference to undo.
  currentSolution->translator->name = "one";
  updateUndoHistory(*frame, true, true, translatorDocument);
  wxMenuBar& menus = *frame->GetMenuBar();
  // No updateEditMenu call comes between, so updating the history must itself refresh these
  // entries.
  EXPECT_TRUE(menus.IsEnabled(wxID_UNDO));
  EXPECT_FALSE(menus.IsEnabled(wxID_REDO));
  frame->currentTab = userDocument;
  updateEditMenu(*frame);
  EXPECT_FALSE(menus.IsEnabled(wxID_UNDO)) << "the front tab's history";

  frame->currentTab = translatorDocument;
  // pageDirty is a global that outlives this check. It is put back below, which also shows that it
  // alone had turned the entries off.
  pageDirty = true;
  updateEditMenu(*frame);
  for (int id : {int(wxID_UNDO), int(wxID_REDO), int(wxID_COPY), int(wxID_CUT), int(ID_ADD_SIBLING)})
    EXPECT_FALSE(menus.IsEnabled(id)) << id;
  pageDirty = false;
  updateEditMenu(*frame);
  EXPECT_TRUE(menus.IsEnabled(wxID_UNDO));
  EXPECT_TRUE(menus.IsEnabled(ID_ADD_SIBLING));
}
}  // namespace

/*
 * Ties each Edit command's id to a function taking the main window, then binds the tree events.
 */
#include "app/edit/edit_commands.h"

#include "app/edit/tree_selection.h"
#include "app/shell/main_frame.h"

void bindEditCommands(tavuDurmelin& frame) {
  // `command` is captured by value because the handler outlives this call; `frame` can be a
  // reference because the handler is bound on the frame itself.
  const auto bind = [&frame](int id, auto command) {
    frame.Bind(
        wxEVT_MENU, [&frame, command](wxCommandEvent&) { command(frame); }, id);
  };
  bind(wxID_COPY, copyItemToClipboard);
  bind(wxID_CUT, cutItem);
  bind(ID_ADD_CHILD, addChildItem);
  bind(ID_ADD_SIBLING, addSiblingItem);
  bind(ID_PASTE_ITEM, pasteItem);
  // One helper serves the four moves, with one of the two steps left at 0.
  bind(ID_NOTE_DEGREE_UP, [](tavuDurmelin& window) { transposeSelectedNotes(window, 1, 0); });
  bind(ID_NOTE_DEGREE_DOWN, [](tavuDurmelin& window) { transposeSelectedNotes(window, -1, 0); });
  bind(ID_NOTE_SEMITONE_UP, [](tavuDurmelin& window) { transposeSelectedNotes(window, 0, 1); });
  bind(ID_NOTE_SEMITONE_DOWN, [](tavuDurmelin& window) { transposeSelectedNotes(window, 0, -1); });
  bind(ID_TREE_MINIMAL, showSelectedTreeMinimal);
  bind(ID_TREE_MAXIMAL, showSelectedTreeMaximal);
  bind(ID_ALL_TREES_MINIMAL, [](tavuDurmelin&) { showAllTreesMinimal(); });
  bindTreeEvents(frame);
}

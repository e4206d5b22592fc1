#include "app/edit/tree_edit_record.h"

#include <wx/toolbar.h>

#include "app/edit/tree_selection.h"
#include "app/shell/main_frame.h"
#include "engine/solution.h"
#include "ui/document_files.h"
#include "ui/shell_services.h"

void recordTreeEdit(tavuDurmelin& frame, tavuTree& tree) {
  TavuSolution* solution = currentSolution;
  if (std::uint8_t* modified = documentModified(*solution, documentOfTree(tree))) *modified = 1;
  solution->modified = 1;
  if (frame.toolBar) frame.toolBar->EnableTool(ID_SAVE_ALL_TABS, true);
  // As the settings pages record theirs: the undo history is the files'.
  shell().recordUndoStep(frame.currentTab);
}

/*
 * Builds the main window's contents and withdraws the shared pointers to them when it goes. The
 * constructor makes only the bare frame; layOut then creates the splitters, the notebook, the
 * settings page and the help area, and createTrees puts the document trees into that notebook, so
 * it must run after layOut. Several controls are published through pointers that are not members
 * of the class, which is why the destructor resets them.
 */
#include "app/shell/main_frame.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/shell/performance_windows.h"
#include "app/shell/tab_titles.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "app/trees/programme_chooser.h"
#include "panel/settings_panel.h"
#include "ui/shell_services.h"
#include "ui/translate.h"

tavuDurmelin::tavuDurmelin(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(50, 50), wxSize(950, 750), wxDEFAULT_FRAME_STYLE, "frame") {}

// This body runs before the base class destroys the child windows, so the pointers are already
// null while the children go.
tavuDurmelin::~tavuDurmelin() {
  // A window that goes without its close (a test's teardown) leaves no
  // pointer behind.
  if (mainFrame == this) {
    // Only for the registered window: another frame's registration must survive this one's end.
    mainFrame = nullptr;
    installShell(nullptr);
  }
  settingsPanel = nullptr;
  helpTextCtrl = nullptr;
  scoreTreeCtrl = nullptr;
  translatorTreeCtrl = nullptr;
  userTreeCtrl = nullptr;
  hardwareTreeCtrl = nullptr;
  programmeDialog = nullptr;
  // Its child windows go with it.
  forgetPerformanceWindows();
}

void tavuDurmelin::layOut() {
  mainSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
  notebook = new wxNotebook(mainSplitter, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  rightSplitter = new wxSplitterWindow(mainSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
  auto* panel = new tavuPanel(rightSplitter, wxID_ANY);
  settingsPanel = panel;
  auto* helpArea =
      new wxPanel(rightSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  rightSplitter->SplitHorizontally(panel, helpArea);
  mainSplitter->SplitVertically(notebook, rightSplitter);
  rightSplitter->SetMinimumPaneSize(50);
  mainSplitter->SetMinimumPaneSize(50);

  auto* help = new wxTextCtrl(helpArea, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
  help->SetBackgroundColour(*wxLIGHT_GREY);
  helpTextCtrl = help;
  okButton =
      new wxButton(helpArea, wxID_OK, tr("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  cancelButton = new wxButton(helpArea, wxID_CANCEL, tr("Annuler"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  okButton->SetDefault();
  // Both buttons start disabled, so no click reaches the handlers below until other code enables
  // them.
  okButton->Disable();
  cancelButton->Disable();
  okButton->Bind(wxEVT_BUTTON, [panel](wxCommandEvent&) { panel->savePageLocked(); });
  cancelButton->Bind(wxEVT_BUTTON, [panel](wxCommandEvent&) { panel->reloadPage(); });
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(okButton, 0, wxEXPAND | wxALL, 5);
  buttons->Add(cancelButton, 0, wxEXPAND | wxALL, 5);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(buttons, 0, wxEXPAND | wxALL, 0);
  // The only item in the row with a share, so the help text takes all the spare width.
  row->Add(help, 4, wxEXPAND | wxALL, 0);
  helpArea->SetSizer(row);
  // The help area never clips its buttons, and the room a larger window
  // gives goes to the settings page.
  rightSplitter->SetMinimumPaneSize(std::max(50, row->GetMinSize().y));
  // If the pane grows by 100 pixels, the settings page gets all 100 and the help area none.
  rightSplitter->SetSashGravity(1.0);
}

// The order of the AddPage calls, not that of creation, sets the page index, which must equal the
// documentKind: translator 0, score 1, user 2, hardware 3.
void tavuDurmelin::createTrees() {
  scoreTreeCtrl = new tavuTreeScore(notebook, ID_SCORE_TREE);
  translatorTreeCtrl = new tavuTreeMapper(notebook, ID_TRANSLATOR_TREE);
  userTreeCtrl = new tavuTreeUser(notebook, ID_USER_TREE);
  hardwareTreeCtrl = new tavuTreeHardware(notebook, ID_HARDWARE_TREE);
  programmeDialog = new tavuDialogProg(this, wxID_ANY);
  notebook->AddPage(translatorTreeCtrl, wxEmptyString, true);
  notebook->AddPage(scoreTreeCtrl, wxEmptyString);
  notebook->AddPage(userTreeCtrl, wxEmptyString);
  notebook->AddPage(hardwareTreeCtrl, wxEmptyString);
  // The pages were added with empty titles, so this has to follow the last AddPage.
  updateTabTitles(*notebook);
  currentTab = 0;
}

#pragma once
// The settings panel: one page at a time for the selected tree item, built
// from the page's description, filled from its record under the engine
// lock, saved back on OK and refilled on "Annuler".

#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/treebase.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/published_pointer.h"
#include "panel/page_description.h"
#include "panel/spin_corrections.h"
#include "ui/panel_pages.h"

struct SystemRecord;

class wxTreeCtrl;

class tavuPanel : public wxScrolledWindow {
 public:
  tavuPanel(wxWindow* parent, wxWindowID id);
  ~tavuPanel() override;

  // The page protocol.
  void openPage(PanelPageType type, const wxTreeItemId& item, wxTreeCtrl* tree);
  void setPageContext(const wxTreeItemId& item, void* record, std::intptr_t record2, wxTreeCtrl* tree, int kind,
                      int extra);
  void setPageContextExtra(const wxTreeItemId& parent, const wxTreeItemId& grandparent,
                           const wxTreeItemId& greatGrandparent);
  void refillPage() { fillPageLocked(true); }
  void fillPageLocked(bool fresh);
  void fillPage(bool fresh);
  // The OK button.
  void savePageLocked();
  // "Annuler".
  void reloadPage();
  void clearPage();
  void markPageDirty();
  // The tree is about to delete `removed` with everything under it: the
  // page keeps none of those items.
  void forgetRemovedItem(const wxTreeCtrl& tree, const wxTreeItemId& removed);
  void showControlHelp(wxWindow* control);

  // Opens the page of a tree item: builds its controls, fills and shows it.
  // `given` stands for the type's own description (a page of every kind).
  void buildDescribedPage(PanelPageType type, const PageRequest& request,
                          std::optional<PageDescription> given = std::nullopt);

  PanelPageType shownPage() const { return pageBuilt ? pageType : pageNone; }
  // A control of the page shown, by its window name; null when none.
  wxWindow* pageControl(const std::string& name) const;

  PanelChoices choices;
  // Set by the saves of pages that change the running hardware; asks for
  // a restart once the save is over.
  bool hardwareChanged = false;

 private:
  bool savePage();
  void clearPageControls();
  // The pump writes into no control of a page that is gone.
  void forgetPumpedControls();
  void createControls();
  wxArrayString listEntries(const ControlSpec& spec) const;
  void layOutPage();
  // Into the controls without raising their events, and back.
  void applyValues(const PageValues& values);
  // The drawn areas paint again from what the controls hold now.
  void refreshDrawings();
  PageValues readValues() const;
  void relabelPageItem();
  // What a fill leaves for after the lock: its warnings, and the live
  // values the running sound takes again.
  void finishFill();
  // A live control's value to the page's onSlide, with what the page shows.
  void hearLive(const PageValues& shown, const std::string& name, int value);
  const ControlSpec* specOf(const std::string& name) const;
  void showNotices(const std::vector<PageNotice>& notices);
  void applySaveEffects(const SaveEffects& effects);
  SystemRecord* systemOfEvent(const ScoreEvent* event) const;
  void emptyMeasuresOfMovedEvent(const ScoreEvent* event);
  void reselectMovedEvent();
  // After a button replaced what the page's tree shows.

  void onControlChanged(wxCommandEvent& event);
  void onPageCheckbox(wxCommandEvent& event);
  void onSliderScrolled(wxCommandEvent& event);
  void onLiveSpin(wxCommandEvent& event);
  void onPageButton(wxCommandEvent& event);
  // After a button replaced part of the page's document.
  void showReplacedDocument();
  void onFilePicked(wxFileDirPickerEvent& event);
  void onColourChanged(wxColourPickerEvent& event);
  void onControlFocus(wxFocusEvent& event);

  wxDECLARE_ABSTRACT_CLASS(tavuPanel);

  PanelPageType pageType = pageNone;
  wxTreeCtrl* pageTree = nullptr;
  wxTreeItemId pageItem;
  wxTreeItemId pageExtra1, pageExtra2, pageExtra3;
  std::intptr_t pageRecord2 = 0;
  void* pageRecord = nullptr;
  int pageExtra = -1;
  int pageKind = -1;
  bool learnDefault = false;
  bool pageBuilt = false;
  // Set while a slider hook moves sliders itself.
  bool sliderGuard = false;

  PageDescription page_;
  PageContext context_;
  // What a save that moved an event leaves to do once the lock is let go:
  // the measures of its system that were open, filled again.
  const ScoreEvent* movedEvent_ = nullptr;
  std::vector<int> movedEventMeasures_;
  std::map<std::string, wxWindow*> controls_;
  // The exact positions of sliders that a page moves by fractions.
  std::map<std::string, double> exact_;
  std::set<std::string> changed_;
  std::vector<PageNotice> fillNotices_;
  SpinCorrections spinCorrections_;
  bool fillNoticesDue_ = false;
  std::vector<std::pair<std::string, int>> fillLiveValues_;
  // The picker whose file dialog chose the path being reported.
  wxFilePickerCtrl* dialogPick_ = nullptr;
  // The language a save chose, installed once the engine lock is let go.
  std::optional<int> savedLanguage_;
};

// The main window's panel; other threads may read the pointer, so it is
// published whole and set to none before the panel goes.
extern Published<tavuPanel> settingsPanel;

// The pitch field of the page shown, which notes played on the MIDI input
// are written into while `pitchLearnActive`; GUI thread.
extern wxTextCtrl* pitchLearnField;
extern bool pitchLearnActive;
// The mixer page's sliders while it is shown, which the pump moves when the
// engine changes a volume; GUI thread.
extern std::array<wxSlider*, 16> mixerSliderCtrls;
extern wxSlider* masterSliderCtrl;

// Routes the tree dispatch to the panel's pages.
void installSettingsPanelPages();

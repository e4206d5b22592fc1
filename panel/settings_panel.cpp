/*
 * Runs the panel that shows one settings page at a time, building its controls from a
 * PageDescription and carrying values between them and the record. Opening a page creates the
 * controls, fills them and lays them out; a user's change marks the page dirty and enables OK;
 * saving hands the read values to the page's save hook and fills the page again. The flag
 * pageBuilt gates the event handlers, so changes made by the code itself do not count as the
 * user's. Dialogs, live values and file writes that arise under the engine lock are stored and
 * dealt with after its release.
 */
#include "panel/settings_panel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/midi/port_numbers.h"
#include "engine/records/colour.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/records/partition.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "panel/drawn_area.h"
#include "panel/mixer_pages.h"
#include "panel/page_registry.h"
#include "ui/config_store.h"
#include "ui/document_files.h"
#include "ui/narrow_choice.h"
#include "ui/shell_services.h"
#include "ui/translate.h"
#include "ui/tree_items.h"

Published<tavuPanel> settingsPanel;
// These pointers borrow controls of the current page, which belong to the panel as their parent
// window. They must be null before those controls are destroyed, because code outside the panel
// writes through them.
wxTextCtrl* pitchLearnField = nullptr;
// True while an incoming pitch may go to the page: either the pitch field has the focus or the
// page always learns.
bool pitchLearnActive = false;
std::array<wxSlider*, 16> mixerSliderCtrls{};
wxSlider* masterSliderCtrl = nullptr;

namespace {
// The UTF-8 source text is itself the key of the translation; a text with no translation comes
// back unchanged.
wxString tr(const std::string& id) { return wxGetTranslation(wxString::FromUTF8(id)); }

void enableOkAndCancel(bool enable) { shell().enableOkAndCancel(enable); }

// A choice no wider than this, in characters, leaves room for its label.
constexpr int kWidestChoiceChars = 32;

bool okEnabled() { return shell().okEnabled(); }

// Shared list entries are shown as they stand, whereas the entries a spec carries itself pass
// through tr in listEntries.
wxArrayString entries(const ChoiceList& list) {
  wxArrayString shown;
  for (const std::string& entry : list) shown.Add(wxString::FromUTF8(entry));
  return shown;
}
}  // namespace

wxIMPLEMENT_ABSTRACT_CLASS(tavuPanel, wxScrolledWindow);

tavuPanel::tavuPanel(wxWindow* parent, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL | wxSIMPLE_BORDER, "panel") {
  choices = makePanelChoices();
  SetScrollRate(20, 20);
  pageDirty = false;
  // A new panel starts with nothing to save, so the solution's own mark and those of its four
  // documents are cleared together. documentModified can return null, hence the test before each
  // write.
  if (TavuSolution* solution = currentSolution) {
    solution->modified = 0;
    for (int kind : {hardwareDocument, userDocument, scoreDocument, translatorDocument})
      if (std::uint8_t* modified = documentModified(*solution, kind)) *modified = 0;
  }
  shell().markDocumentChanged(false);

  // Text fields, spins and choices share these ranges, as a combo box also reports a new choice by
  // the text event.
  for (auto [first, last] : {std::pair{2026, 2064}, std::pair{2203, 2208}}) {
    Bind(wxEVT_TEXT, &tavuPanel::onControlChanged, this, first, last);
    // A number typed into a spin raises only its text event.
    Bind(wxEVT_SPINCTRL, &tavuPanel::onControlChanged, this, first, last);
  }
  // The id picks the handler: a box in 2026 to 2064 only marks the page changed, while one in 2076
  // to 2198, bound further down, also runs the page's onCheck. A control with an id outside the
  // bound ranges changes without enabling OK.
  Bind(wxEVT_CHECKBOX, &tavuPanel::onControlChanged, this, 2026, 2064);
  Bind(wxEVT_RADIOBOX, &tavuPanel::onControlChanged, this, 2026, 2064);
  // Pickers of any id: the page's description says what a path brings.
  Bind(wxEVT_FILEPICKER_CHANGED, &tavuPanel::onFilePicked, this);
  Bind(wxEVT_COLOURPICKER_CHANGED, &tavuPanel::onColourChanged, this);
  Bind(wxEVT_LISTBOX, &tavuPanel::onControlChanged, this, 2026, 2064);
  // Sliders and buttons of any id: the page's description says what they do.
  Bind(wxEVT_SLIDER, &tavuPanel::onSliderScrolled, this);
  Bind(wxEVT_BUTTON, &tavuPanel::onPageButton, this);
  // The boxes that open or close other controls of their page.
  Bind(wxEVT_CHECKBOX, &tavuPanel::onPageCheckbox, this, 2076, 2198);
  // A choice that switches other controls, as a box does.
  for (int id : {2166, 2171}) Bind(wxEVT_TEXT, &tavuPanel::onPageCheckbox, this, id);
}

tavuPanel::~tavuPanel() {
  // The pump must not write into a field that goes with the panel.
  forgetPumpedControls();
}

// Cuts the links through which code outside the panel reaches the controls. It has to run before
// the controls are destroyed.
void tavuPanel::forgetPumpedControls() {
  pitchLearnField = nullptr;
  pitchLearnActive = false;
  mixerSliderCtrls.fill(nullptr);
  masterSliderCtrl = nullptr;
}

// Takes the old page down before the new item and tree are recorded. The panel stays hidden until
// layOutPage shows it, and pageBuilt stays false until the first fill has ended, so no handler
// acts on a half-made page.
void tavuPanel::openPage(PanelPageType type, const wxTreeItemId& item, wxTreeCtrl* tree) {
  clearPageControls();
  pageDirty = false;
  pageItem = item;
  pageTree = tree;
  forgetPumpedControls();
  learnDefault = false;
  pageType = type;
  Hide();
  pageBuilt = false;
}

// Notes what the page edits and which tree item stands for it. The record is borrowed, and `kind`
// later tells savePage which document to mark as modified.
void tavuPanel::setPageContext(const wxTreeItemId& item, void* record, std::intptr_t record2, wxTreeCtrl* tree,
                               int kind, int extra) {
  pageItem = item;
  pageRecord = record;
  pageRecord2 = record2;
  pageTree = tree;
  pageKind = kind;
  pageExtra = extra;
  pitchLearnField = nullptr;
  pitchLearnActive = false;
}

// The ancestors from nearest to farthest. buildDescribedPage sets them for the chord-note page,
// and applySaveEffects reads them in the reverse order to relabel the widest branch.
void tavuPanel::setPageContextExtra(const wxTreeItemId& parent, const wxTreeItemId& grandparent,
                                    const wxTreeItemId& greatGrandparent) {
  pageExtra1 = parent;
  pageExtra2 = grandparent;
  pageExtra3 = greatGrandparent;
}

// The order matters: the context is needed by describePage, the controls must exist before they
// are looked up or filled, and the layout comes last because it shows the panel. A description
// passed in `given` is used in place of the one describePage would build.
void tavuPanel::buildDescribedPage(PanelPageType type, const PageRequest& request,
                                   std::optional<PageDescription> given) {
  openPage(type, request.item, request.tree);
  setPageContext(request.item, request.record, request.index, request.tree, request.documentKind, -1);
  if (type == pageChordNote) setPageContextExtra(request.parent, request.grandparent, request.greatGrandparent);
  context_ = {pageRecord, pageRecord2, pageKind, &choices};
  page_ = given ? std::move(*given) : describePage(type, context_);
  createControls();
  showNotices(page_.notices);
  // An unknown name or a control that is not a text field leaves the pointer null, and the page
  // then has no pitch field to learn into.
  if (!page_.pitchField.empty()) pitchLearnField = dynamic_cast<wxTextCtrl*>(pageControl(page_.pitchField));
  // The sliders are published by track for code outside the panel to move. The array has 16
  // places, so kMixerTracks must not exceed 16.
  if (type == pageMixer) {
    for (int track = 0; track < kMixerTracks; ++track)
      mixerSliderCtrls[track] = dynamic_cast<wxSlider*>(pageControl(mixerSliderName(track)));
    masterSliderCtrl = dynamic_cast<wxSlider*>(pageControl(kMasterSlider));
  }
  // Must precede the fill, since fillPage copies learnDefault into pitchLearnActive when it ends.
  learnDefault = page_.learnAlways;
  if (pitchLearnField && page_.onLearn)
    pitchLearnField->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
      // Skipping lets the panel's own text handler see the event as well. The pageBuilt test keeps
      // a text set during a fill from being taken as a learned pitch.
      event.Skip();
      if (!pageBuilt || !page_.onLearn) return;
      if (page_.onLearn(context_)) markPageDirty();
      showControlHelp(pitchLearnField);
      refreshDrawings();
    });
  // A fill's warnings come once per opening, not again at each OK or
  // "Annuler".
  fillNoticesDue_ = true;
  refillPage();
  layOutPage();
  if (!page_.openingHelp.empty()) showControlHelp(pageControl(page_.openingHelp));
}

wxArrayString tavuPanel::listEntries(const ControlSpec& spec) const {
  // A list the page fills itself starts empty; a radio box's own entries
  // are fixed with it.
  if (spec.list != ChoiceListId::none) return entries(choices[spec.list]);
  wxArrayString own;
  for (const std::string& entry : spec.entries) own.Add(tr(entry));
  return own;
}

void tavuPanel::createControls() {
  // The boxes copy their entries when they are created, so the track list has to be brought up to
  // date before the loop below; a later refill would not reach them.
  for (const ControlSpec& spec : page_.controls)
    if (spec.list == ChoiceListId::track) refillTrackChoices(choices);
  for (const ControlSpec& spec : page_.controls) {
    wxWindow* control = nullptr;
    // The window's name is the key that ties everything together: handlers read it from the
    // event's control and use it to find the spec, the control and the mark in changed_.
    const wxString name = wxString::FromUTF8(spec.name);
    switch (spec.kind) {
      case ControlKind::label:
        control = new wxStaticText(this, spec.id, tr(spec.label), wxDefaultPosition, wxDefaultSize, 0, name);
        break;
      case ControlKind::text:
        control = new wxTextCtrl(this, spec.id, wxEmptyString, wxDefaultPosition,
                                 spec.multiline ? wxSize(-1, 80) : wxDefaultSize, spec.multiline ? wxTE_MULTILINE : 0,
                                 wxDefaultValidator, name);
        break;
      case ControlKind::check:
      case ControlKind::check3:
        control = new wxCheckBox(this, spec.id, tr(spec.label), wxDefaultPosition, wxDefaultSize,
                                 spec.kind == ControlKind::check3 ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0,
                                 wxDefaultValidator, name);
        break;
      case ControlKind::spin:
        control = new wxSpinCtrl(this, spec.id, "1", wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS | (spec.wrap ? wxSP_WRAP : 0), spec.min, spec.max, spec.min, name);
        break;
      case ControlKind::choice: {
        // The first entry is shown until the fill. An empty list is tested first, since shown[0]
        // would then be out of range.
        const wxArrayString shown = listEntries(spec);
        control = new wxComboBox(this, spec.id, shown.empty() ? wxString() : shown[0], wxDefaultPosition, wxDefaultSize,
                                 shown, spec.editable ? wxCB_DROPDOWN : wxCB_READONLY, wxDefaultValidator, name);
        if (!spec.editable) keepChoiceNarrow(*static_cast<wxComboBox*>(control), kWidestChoiceChars);
        break;
      }
      // The maximum is raised to the minimum when a spec gives less: min 5 with max 0 makes a
      // slider from 5 to 5, not a reversed range.
      case ControlKind::slider:
        // Standing up, the higher values go higher.
        control =
            new wxSlider(this, spec.id, spec.min, spec.min, std::max(spec.min, spec.max), wxDefaultPosition,
                         spec.vertical ? wxSize(-1, 120) : wxSize(150, -1),
                         spec.vertical ? wxSL_VERTICAL | wxSL_INVERSE : wxSL_HORIZONTAL, wxDefaultValidator, name);
        break;
      case ControlKind::file: {
        auto* picker = new wxFilePickerCtrl(
            this, spec.id, wxEmptyString, tr(spec.label),
            spec.wildcard.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : wxString::FromUTF8(spec.wildcard),
            wxDefaultPosition, wxDefaultSize,
            (spec.saveFile ? wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT : wxFLP_OPEN) | wxFLP_USE_TEXTCTRL, wxDefaultValidator,
            name);
        // A path from the dialog comes through the picker's button, a
        // typed one straight from the picker. Bound after the picker's own
        // handler, this one runs first.
        if (wxControl* button = picker->GetPickerCtrl())
          button->Bind(wxEVT_FILEPICKER_CHANGED, [this, picker](wxFileDirPickerEvent& event) {
            dialogPick_ = picker;
            event.Skip();
          });
        control = picker;
        break;
      }
      case ControlKind::list:
        control = new wxListBox(this, spec.id, wxDefaultPosition, wxSize(-1, 100), listEntries(spec),
                                spec.workingSelection ? wxLB_EXTENDED : wxLB_MULTIPLE, wxDefaultValidator, name);
        // Handled here, the pick goes no further up to the page's change.
        if (spec.workingSelection) control->Bind(wxEVT_LISTBOX, [](wxCommandEvent&) {});
        break;
      case ControlKind::button:
        control =
            new wxButton(this, spec.id, tr(spec.label), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, name);
        break;
      case ControlKind::drawing: {
        const std::string area = spec.name;
        // The area repaints from the values the controls hold at that moment, so it shows edits
        // not yet saved. Until pageBuilt is true, or with no onDraw hook, it gets an empty
        // Drawing.
        control = new DrawnArea(this, spec.id, wxSize(spec.width, spec.height), name, [this, area](int w, int h) {
          return page_.onDraw && pageBuilt ? page_.onDraw(context_, area, readValues(), w, h) : Drawing{};
        });
        break;
      }
      case ControlKind::colour:
        control = new wxColourPickerCtrl(this, spec.id, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                         wxCLRP_DEFAULT_STYLE, wxDefaultValidator, name);
        break;
      case ControlKind::radio: {
        const wxArrayString shown = listEntries(spec);
        // Every entry in one row.
        control = new wxRadioBox(this, spec.id, tr(spec.label), wxDefaultPosition, wxDefaultSize, shown,
                                 std::max<int>(1, shown.size()), wxRA_SPECIFY_COLS, wxDefaultValidator, name);
        break;
      }
    }
    if (!spec.help.empty()) control->SetToolTip(tr(spec.help));
    if (spec.focus) control->Bind(wxEVT_SET_FOCUS, &tavuPanel::onControlFocus, this);
    // Bound on the control itself, so a live spin is heard whatever its id. Both events are
    // needed, because typing a number raises only the text one.
    if (spec.live && spec.kind == ControlKind::spin) {
      control->Bind(wxEVT_SPINCTRL, &tavuPanel::onLiveSpin, this);
      control->Bind(wxEVT_TEXT, &tavuPanel::onLiveSpin, this);
    }
    if (spec.hidden) control->Hide();
    // Names must be unique within a page: a second spec of the same name would take the first
    // one's place in the map, and the first control would no longer be filled or read.
    controls_[spec.name] = control;
  }
}

// Places the controls that the rows and grids name, then shows the panel. A control left out of
// all of them is still created, filled and read.
void tavuPanel::layOutPage() {
  auto* grid = new wxFlexGridSizer(2, page_.rowGap, 0);
  grid->AddGrowableCol(1);
  for (const GridRow& row : page_.rows) {
    for (const std::string& cell : {row.left, row.right}) {
      wxWindow* control = pageControl(cell);
      // An empty or unknown name still takes a cell, as a spacer. Without it the controls after it
      // would slide one column to the left: {"cxactif", ""} must use up both columns.
      if (control)
        grid->Add(control, 0, wxALL | wxEXPAND, row.border);
      else
        grid->AddStretchSpacer();
    }
  }
  auto* box = new wxBoxSizer(wxVERTICAL);
  box->Add(grid, 0, wxALL | wxEXPAND, 5);
  for (const PageGrid& more : page_.grids) {
    if (more.ruled) box->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, 5);
    auto* cells = new wxFlexGridSizer(more.columns, more.rowGap, 0);
    // With no growable column named, the last one takes the spare width: with 4 columns that is
    // index 3.
    if (more.growable.empty()) cells->AddGrowableCol(more.columns - 1);
    for (int column : more.growable) cells->AddGrowableCol(column);
    for (const std::vector<std::string>& row : more.rows)
      for (const std::string& cell : row) {
        // A cell's name is looked up among the stacks first. If it is there, the controls listed
        // under it are set one above another in that single cell; otherwise it is taken as a
        // control's name.
        const auto stack = more.stacks.find(cell);
        if (stack != more.stacks.end()) {
          auto* column = new wxBoxSizer(wxVERTICAL);
          for (const std::string& name : stack->second)
            if (wxWindow* control = pageControl(name)) column->Add(control, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
          cells->Add(column, 0, wxALIGN_CENTER);
        } else if (wxWindow* control = pageControl(cell)) {
          cells->Add(control, 0, wxALL | wxEXPAND | wxALIGN_CENTER_VERTICAL, 2);
        } else {
          cells->AddStretchSpacer();
        }
      }
    box->Add(cells, 0, wxALL | wxEXPAND, 5);
  }
  box->AddStretchSpacer();
  SetSizer(box);
  Layout();
  // Recomputes the scrollable area from the new sizer, so that a page larger than the window can
  // be scrolled to its end.
  FitInside();
  Show();
}

// Gives null for a name the page does not have, which callers use to recognise blank cells and
// controls that belong elsewhere.
wxWindow* tavuPanel::pageControl(const std::string& name) const {
  const auto found = controls_.find(name);
  return found == controls_.end() ? nullptr : found->second;
}

// Writes values into the controls, choosing the setter by the control's real class; a value with
// no matching control is passed over. Callers keep pageBuilt false meanwhile, because some setters
// may raise the same events as the user does.
void tavuPanel::applyValues(const PageValues& values) {
  for (const auto& [name, value] : values.all()) {
    wxWindow* control = pageControl(name);
    if (!control) continue;
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
      text->ChangeValue(wxString::FromUTF8(value.text));
    } else if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
      // Three-state boxes use 2 for the undetermined state, 0 for unticked and another number for
      // ticked; readValues returns the same codes.
      if (box->Is3State())
        box->Set3StateValue(value.number == 2 ? wxCHK_UNDETERMINED : value.number ? wxCHK_CHECKED : wxCHK_UNCHECKED);
      else
        box->SetValue(value.number != 0);
    } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control)) {
      spin->SetValue(value.number);
    } else if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
      // A list of the page's own (the devices, the curves of one document)
      // replaces the shared one.
      if (!value.items.empty()) {
        wxArrayString shown;
        for (const std::string& item : value.items) shown.Add(wxString::FromUTF8(item));
        combo->Set(shown);
        if (combo->GetWindowStyle() & wxCB_READONLY) keepChoiceNarrow(*combo, kWidestChoiceChars);
      }
      // A read-only combo ignores a text outside its list: select by index.
      const int index = combo->FindString(wxString::FromUTF8(value.text), true);
      // A text that is not in the list is kept only by an editable box; a read-only one gets no
      // new selection.
      if (index != wxNOT_FOUND)
        combo->SetSelection(index);
      else if (!(combo->GetWindowStyle() & wxCB_READONLY))
        combo->ChangeValue(wxString::FromUTF8(value.text));
    } else if (auto* radio = dynamic_cast<wxRadioBox*>(control)) {
      // A number outside the entries, such as -1, leaves the radio box on its present choice.
      if (value.number >= 0 && value.number < static_cast<int>(radio->GetCount())) radio->SetSelection(value.number);
    } else if (auto* slider = dynamic_cast<wxSlider*>(control)) {
      // The slider can show only what lies in its range: 300 on one that ends at 127 appears as
      // 127. Where the page supplies an exact value it is kept beside the position and handed back
      // by readValues; a value without one drops what was kept before.
      slider->SetValue(std::clamp(value.number, slider->GetMin(), slider->GetMax()));
      if (value.exact)
        exact_[name] = *value.exact;
      else
        exact_.erase(name);
    } else if (auto* picker = dynamic_cast<wxFilePickerCtrl*>(control)) {
      picker->SetPath(wxString::FromUTF8(value.text));
    } else if (auto* colour = dynamic_cast<wxColourPickerCtrl*>(control)) {
      const Colour shown = colourFromString(value.text);
      // A text that gives no colour leaves the picker as it was.
      if (shown.set) colour->SetColour(wxColour(shown.red, shown.green, shown.blue));
    } else if (auto* label = dynamic_cast<wxStaticText*>(control)) {
      // A name written by a fill, shown as it stands.
      if (label->GetLabelText() != wxString::FromUTF8(value.text)) label->SetLabelText(wxString::FromUTF8(value.text));
    } else if (auto* list = dynamic_cast<wxListBox*>(control)) {
      if (!value.items.empty()) {
        wxArrayString shown;
        for (const std::string& item : value.items) shown.Add(wxString::FromUTF8(item));
        list->Set(shown);
      }
      // Picks replace the old selection instead of adding to it, and positions beyond the list are
      // ignored.
      list->DeselectAll();
      for (int pick : value.picks)
        if (pick >= 0 && pick < static_cast<int>(list->GetCount())) list->SetSelection(pick);
    }
    control->Enable(value.enabled);
  }
  refreshDrawings();
}

// Refresh only asks for a repaint; each area reads the control values when it is painted.
void tavuPanel::refreshDrawings() {
  for (const ControlSpec& spec : page_.controls)
    if (spec.kind == ControlKind::drawing)
      if (wxWindow* area = pageControl(spec.name)) area->Refresh();
}

// Takes a snapshot of each control of the page, greyed and hidden ones included, so hooks must
// look at `enabled` or at the governing box where that matters.
PageValues tavuPanel::readValues() const {
  PageValues values;
  for (const auto& [name, control] : controls_) {
    ControlValue& value = values[name];
    value.enabled = control->IsEnabled();
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
      value.text = text->GetValue().utf8_string();
    else if (auto* box = dynamic_cast<wxCheckBox*>(control))
      value.number = box->Is3State()
                         ? (box->Get3StateValue() == wxCHK_UNDETERMINED ? 2 : box->Get3StateValue() == wxCHK_CHECKED)
                         : box->GetValue();
    else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
      value.number = spin->GetValue();
    else if (auto* combo = dynamic_cast<wxComboBox*>(control))
      value.text = combo->GetValue().utf8_string();
    else if (auto* radio = dynamic_cast<wxRadioBox*>(control))
      value.number = radio->GetSelection();
    else if (auto* slider = dynamic_cast<wxSlider*>(control)) {
      value.number = slider->GetValue();
      if (const auto exact = exact_.find(name); exact != exact_.end()) value.exact = exact->second;
    } else if (auto* picker = dynamic_cast<wxFilePickerCtrl*>(control))
      value.text = picker->GetPath().utf8_string();
    else if (auto* colour = dynamic_cast<wxColourPickerCtrl*>(control)) {
      const wxColour picked = colour->GetColour();
      value.text = colourToString({true, picked.Red(), picked.Green(), picked.Blue()});
    } else if (auto* label = dynamic_cast<wxStaticText*>(control))
      value.text = label->GetLabelText().utf8_string();
    else if (auto* list = dynamic_cast<wxListBox*>(control)) {
      for (unsigned i = 0; i < list->GetCount(); ++i) value.items.push_back(list->GetString(i).utf8_string());
      wxArrayInt picks;
      list->GetSelections(picks);
      value.picks.assign(picks.begin(), picks.end());
    }
  }
  // Tells the hooks which controls were touched since the last fill, whether by the user or by a
  // hook acting for him.
  for (const std::string& name : changed_) values.markChanged(name);
  return values;
}

// Reads the record under the engine lock and leaves everything that may wait, such as warnings and
// live values, to finishFill after the release.
void tavuPanel::fillPageLocked(bool fresh) {
  lockEngine();
  fillPage(fresh);
  unlockEngine(false, false);
  finishFill();
}

void tavuPanel::finishFill() {
  // No dialog while the lock is held: MIDI input would wait for it.
  showNotices(std::exchange(fillNotices_, {}));
  // Both stored lists are emptied as they are taken, so a fill's warnings and live values are
  // dealt with once. Each live control's value then goes through onSlide, as if it had just been
  // set.
  const auto live = std::exchange(fillLiveValues_, {});
  if (!page_.onSlide || live.empty()) return;
  const PageValues shown = readValues();
  for (const auto& [name, value] : live) hearLive(shown, name, value);
}

void tavuPanel::hearLive(const PageValues& shown, const std::string& name, int value) {
  // The pointer refers to the caller's values and is valid only during the hook, hence the reset
  // right after it.
  context_.shown = &shown;
  page_.onSlide(context_, name, value);
  context_.shown = nullptr;
}

void tavuPanel::showNotices(const std::vector<PageNotice>& notices) {
  for (const PageNotice& notice : notices)
    wxMessageBox(wxString::FromUTF8(notice.message), wxString::FromUTF8(notice.caption), wxOK | wxICON_WARNING, this);
}

// Copies the record into the controls and brings the page back to its unchanged state: OK greyed,
// no names in changed_, document commands enabled. `fresh` is handed on to the fill hook; saving
// and reloading pass false. Nothing here may open a dialog, because callers can hold the engine
// lock.
void tavuPanel::fillPage(bool fresh) {
  pageBuilt = false;
  context_.fresh = fresh;
  if (pageType <= pageNone || pageType >= kPanelPageTypes) {
    clearPage();
    wxLogError("Error type panel %d", static_cast<int>(pageType));
  } else if (page_.fill) {
    const PageValues values = fillPageValues(page_, context_);
    applyValues(values);
    // The due flag is set once per opening and consumed here, so the fills after a save or a
    // reload drop their warnings.
    if (std::exchange(fillNoticesDue_, false)) fillNotices_ = values.notices();
    // Only collects the live values; finishFill sends them to onSlide once the lock is released.
    fillLiveValues_.clear();
    for (const ControlSpec& spec : page_.controls)
      if (spec.live) fillLiveValues_.emplace_back(spec.name, values.at(spec.name).number);
    changed_.clear();
    if (page_.relabelAfterFill) relabelPageItem();
  }
  enableOkAndCancel(false);
  // Learning falls back to the page's default at each fill, until a control's focus decides again.
  pitchLearnActive = learnDefault;
  pageDirty = false;
  shell().enableDocumentCommands();
  pageBuilt = true;
}

void tavuPanel::relabelPageItem() {
  // A page may have no tree, or its item may have been removed since it opened. An empty label
  // likewise leaves the item's text alone.
  if (!pageTree || !pageItem.IsOk()) return;
  const wxString label = shell().itemLabel(*pageTree, pageItem);
  if (!label.empty()) pageTree->SetItemText(pageItem, label);
}

// Only savePage runs under the engine lock. What it leaves behind in savedLanguage_,
// hardwareChanged, movedEvent_ and the fill's lists is handled afterwards, where a dialog or a
// file write holds up nobody.
void tavuPanel::savePageLocked() {
  lockEngine();
  savePage();
  unlockEngine(false, false);
  finishFill();
  // Takes the engine and score mutexes itself and then selects an item, so it has to come after
  // the release above.
  reselectMovedEvent();
  // The configuration file is written outside the lock.
  if (const std::optional<int> language = std::exchange(savedLanguage_, std::nullopt))
    if (wxConfigBase* config = shell().configStore()) {
      chooseLanguage(*config, *language);
      config->Flush();
    }
  // No question while the lock is held: MIDI input would wait for it.
  if (hardwareChanged) {
    hardwareChanged = false;
    const int answer = wxMessageBox(wxGetTranslation("Reinitialisation du materiel immediate ?"),
                                    wxGetTranslation("Materiel"), wxYES_NO, shell().mainWindow());
    if (answer == wxYES) {
      wxBusyCursor busy;
      restartHardware();
    }
  }
  // Learning stops after OK even on a page that always learns; the next control to report its
  // focus sets it again.
  pitchLearnActive = false;
  setStatusMessage(std::string());
}

// Saves through the page's hook, then fills the page from the record so that the controls show
// what was really kept. The calling code holds the engine lock, so effects that need a dialog or a
// file are only noted in fields.
bool tavuPanel::savePage() {
  // Nothing to save once the page's controls are gone.
  if (!pageBuilt || !page_.save) return false;
  // The hook reports here what must follow outside the record, such as new labels, a moved event
  // or a changed language.
  SaveEffects effects;
  const bool saved = page_.save(context_, readValues(), effects);
  // A refused save may have written the devices' part already.
  hardwareChanged = hardwareChanged || effects.hardwareChanged;
  if (!saved) {
    // The page stays changed and says why, until the user mends it.
    if (effects.refusal) shell().showHelpText(tr(effects.refusal->c_str()));
    return false;
  }
  // A refused save has returned by now; filling the page in that case would have wiped out what
  // the user typed.
  fillPage(false);
  applySaveEffects(effects);
  if (effects.language) savedLanguage_ = effects.language;
  emptyMeasuresOfMovedEvent(effects.movedEvent);
  TavuSolution* solution = currentSolution;
  if (!solution || !shell().mainWindow()) return false;
  // The document is marked before the undo step is recorded, and pageKind selects it for both
  // calls.
  if (std::uint8_t* modified = documentModified(*solution, pageKind)) *modified = 1;
  shell().recordUndoStep(pageKind);
  shell().markDocumentChanged(true);
  enableOkAndCancel(false);
  pageDirty = false;
  shell().enableDocumentCommands();
  relabelPageItem();
  return false;
}

// With no event or no loaded score the result is null, which both callers treat as nothing to do.
SystemRecord* tavuPanel::systemOfEvent(const ScoreEvent* event) const {
  TavuSolution* solution = currentSolution;
  if (!event || !solution || !solution->score) return nullptr;
  return solution->score->systems.at(event->nrSysteme);
}

void tavuPanel::emptyMeasuresOfMovedEvent(const ScoreEvent* event) {
  SystemRecord* system = systemOfEvent(event);
  // The old state is dropped first, so a save without a moved event leaves reselectMovedEvent
  // nothing to act on. The event is remembered only if the shell did return emptied measures.
  movedEvent_ = nullptr;
  movedEventMeasures_.clear();
  if (!pageTree || !system) return;
  // Before the compilation renumbers the table under the items.
  std::optional<std::vector<int>> measures = shell().emptyFilledMeasures(*pageTree, system);
  if (!measures) return;
  movedEventMeasures_ = std::move(*measures);
  movedEvent_ = event;
}

void tavuPanel::reselectMovedEvent() {
  // The exchange makes this a one-time step: a later save does not select the event again unless
  // it moved again.
  const ScoreEvent* event = std::exchange(movedEvent_, nullptr);
  wxTreeCtrl* tree = pageTree;
  SystemRecord* system = systemOfEvent(event);
  if (!tree || !system) return;
  // The event's own measure opens too: its item was the one shown.
  if (std::find(movedEventMeasures_.begin(), movedEventMeasures_.end(), event->nrMesure) == movedEventMeasures_.end())
    movedEventMeasures_.push_back(event->nrMesure);
  // The engine mutex is taken before the score mutex and released after it; keep this order.
  // SelectItem comes after both releases, because it raises the tree's selection event and the
  // handlers of that event run at once.
  lockEngineMutex();
  lockScoreMutex();
  const wxTreeItemId item = shell().reopenMeasures(*tree, system, movedEventMeasures_, event);
  unlockScoreMutex();
  unlockEngineMutex();
  if (item.IsOk()) tree->SelectItem(item);
}

void tavuPanel::applySaveEffects(const SaveEffects& effects) {
  if (effects.itemLabel && pageTree && pageItem.IsOk())
    pageTree->SetItemText(pageItem, wxString::FromUTF8(*effects.itemLabel));
  if (effects.rebuildProgrammes) shell().rebuildProgrammeTree();
  if (effects.relabelNeighbourhood && pageTree) {
    // Goes from the farthest ancestor down to the item and stops at the first valid one, whose
    // subtree contains the others. If pageExtra3 is blank but pageExtra2 is valid, relabelling
    // starts at pageExtra2.
    for (const wxTreeItemId& from : {pageExtra3, pageExtra2, pageExtra1, pageItem})
      if (from.IsOk()) {
        shell().relabelSubtree(*pageTree, from);
        break;
      }
  }
}

// Fills the controls from the record again, which drops the edits not yet saved. With no built
// page there is nothing to restore.
void tavuPanel::reloadPage() {
  if (!pageBuilt) return;
  pitchLearnActive = false;
  setStatusMessage(std::string());
  fillPageLocked(false);
}

void tavuPanel::clearPage() {
  forgetPumpedControls();
  clearPageControls();
  Refresh();
  // A page left dirty goes without its change: nothing may save it now.
  enableOkAndCancel(false);
  shell().enableDocumentCommands();
}

// Resets all state tied to the present controls before destroying them. The borrowed pointers and
// pageBuilt come first, so that nothing reaches a control on its way out.
void tavuPanel::clearPageControls() {
  pitchLearnField = nullptr;
  mixerSliderCtrls.fill(nullptr);
  masterSliderCtrl = nullptr;
  pageBuilt = false;
  page_ = {};
  controls_.clear();
  exact_.clear();
  changed_.clear();
  fillNotices_.clear();
  fillNoticesDue_ = false;
  spinCorrections_.clear();
  fillLiveValues_.clear();
  dialogPick_ = nullptr;
  // Setting no sizer deletes the old one, so it goes before the windows it arranges.
  SetSizer(nullptr);
  DestroyChildren();
}

// Item ids are unusable once their item is gone. Those inside the removed branch are blanked, and
// the relabelling code skips them by its IsOk tests. Another tree's removal does not concern this
// page.
void tavuPanel::forgetRemovedItem(const wxTreeCtrl& tree, const wxTreeItemId& removed) {
  if (pageTree != &tree) return;
  for (wxTreeItemId* item : {&pageItem, &pageExtra1, &pageExtra2, &pageExtra3})
    if (isWithin(tree, *item, removed)) *item = wxTreeItemId();
}

// Only the first change has an effect. From then on the document commands stay disabled until a
// save, a reload or a clearing of the page enables them.
void tavuPanel::markPageDirty() {
  if (pageDirty || okEnabled()) return;
  enableOkAndCancel(true);
  pageDirty = true;
  shell().disableDocumentCommands();
}

// The tool tip doubles as the help text, and a null control or one without a tip shows an empty
// help. For a spin, a note on a corrected entry goes on a line above it.
void tavuPanel::showControlHelp(wxWindow* control) {
  const wxToolTip* tip = control ? control->GetToolTip() : nullptr;
  wxString help = tip ? tip->GetTip() : wxString();
  if (auto* spin = dynamic_cast<wxSpinCtrl*>(control))
    if (const wxString note = spinCorrections_.noteFor(*spin); !note.empty()) help = note + "\n" + help;
  shell().showHelpText(help);
}

void tavuPanel::onControlChanged(wxCommandEvent& event) {
  event.Skip();
  // Events raised while a page is being filled arrive with pageBuilt false and must not mark it
  // dirty.
  if (!pageBuilt) return;
  auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
  if (control) changed_.insert(control->GetName().utf8_string());
  markPageDirty();
  showControlHelp(control);
  refreshDrawings();
}

void tavuPanel::onPageCheckbox(wxCommandEvent& event) {
  event.Skip();
  if (!pageBuilt) return;
  if (auto* control = dynamic_cast<wxWindow*>(event.GetEventObject()))
    changed_.insert(control->GetName().utf8_string());
  // The hook works on a copy of the values. Applying it can raise change events of its own, so
  // pageBuilt is lowered around that step.
  if (page_.onCheck) {
    PageValues values = readValues();
    page_.onCheck(context_, values);
    pageBuilt = false;
    applyValues(values);
    pageBuilt = true;
  }
  markPageDirty();
  // The event may also come from one of the two choices bound to this handler, which then gives a
  // null box and nothing to hear. A live box is sent to onSlide as 1 when ticked and 0 when not.
  auto* box = dynamic_cast<wxCheckBox*>(event.GetEventObject());
  const ControlSpec* spec = box ? specOf(box->GetName().utf8_string()) : nullptr;
  if (spec && spec->live && page_.onSlide) hearLive(readValues(), spec->name, box->GetValue());
}

// The pointer leads into page_.controls and is valid only until page_ is replaced; an unknown name
// gives null.
const ControlSpec* tavuPanel::specOf(const std::string& name) const {
  for (const ControlSpec& spec : page_.controls)
    if (spec.name == name) return &spec;
  return nullptr;
}

void tavuPanel::onSliderScrolled(wxCommandEvent& event) {
  event.Skip();
  auto* slider = dynamic_cast<wxSlider*>(event.GetEventObject());
  // A slider that the page moves itself calls no hook again.
  if (!slider || !pageBuilt || sliderGuard || pageControl(slider->GetName().utf8_string()) != slider) return;
  const std::string name = slider->GetName().utf8_string();
  changed_.insert(name);
  markPageDirty();
  setStatusMessage(wxString::Format("val=%d", slider->GetValue()).utf8_string());
  // onSlide lets the new value be heard at once, while onMove may shift other controls in answer.
  // The value is heard first, before any of them move.
  if (page_.onSlide) hearLive(readValues(), name, slider->GetValue());
  if (page_.onMove) {
    sliderGuard = true;
    PageValues values = readValues();
    page_.onMove(context_, name, values);
    // Names the hook marked as changed are kept in changed_, because `values` is local and a later
    // save sees only that set.
    for (const auto& [moved, value] : values.all())
      if (values.changed(moved)) changed_.insert(moved);
    pageBuilt = false;
    applyValues(values);
    pageBuilt = true;
    sliderGuard = false;
  }
  refreshDrawings();
}

void tavuPanel::onLiveSpin(wxCommandEvent& event) {
  event.Skip();
  auto* spin = dynamic_cast<wxSpinCtrl*>(event.GetEventObject());
  // Comparing with the control registered under that name keeps out a spin that merely shares a
  // name with one of the page.
  if (!spin || !pageBuilt || pageControl(spin->GetName().utf8_string()) != spin) return;
  const std::string name = spin->GetName().utf8_string();
  changed_.insert(name);
  markPageDirty();
  if (page_.onSlide) hearLive(readValues(), name, spin->GetValue());
  refreshDrawings();
}

void tavuPanel::onPageButton(wxCommandEvent& event) {
  auto* button = dynamic_cast<wxButton*>(event.GetEventObject());
  // The main window's OK and "Annuler" are not the page's.
  if (!button || !pageBuilt || pageControl(button->GetName().utf8_string()) != button) {
    event.Skip();
    return;
  }
  // A click on the page's own button is not skipped, so it goes no further than this handler.
  const ControlSpec* spec = specOf(button->GetName().utf8_string());
  if (spec && spec->focus) showControlHelp(button);
  if (!page_.onButton) return;
  PageValues values = readValues();
  std::string notice;
  bool replaced = false;
  // These two pointers let the hook return a message and say that it replaced the whole document.
  // They lead to local variables, so they are cleared as soon as the hook returns.
  context_.helpMessage = &notice;
  context_.documentReplaced = &replaced;
  const bool changed = page_.onButton(context_, button->GetName().utf8_string(), values);
  context_.helpMessage = nullptr;
  context_.documentReplaced = nullptr;
  if (!notice.empty()) shell().showHelpText(tr(notice.c_str()));
  showNotices(values.notices());
  // Leaves before any value is applied: the record behind this page has gone with the old
  // document.
  if (replaced) return showReplacedDocument();
  refreshDrawings();
  if (!changed) return;
  // What the button set counts as set by the user when the page is saved.
  for (const auto& [name, value] : values.all())
    if (values.changed(name)) changed_.insert(name);
  pageBuilt = false;
  applyValues(values);
  pageBuilt = true;
  markPageDirty();
}

// Does the bookkeeping of a save for a document replaced as a whole: marks it, records the undo
// step and makes the page clean, but never calls the page's save hook.
void tavuPanel::showReplacedDocument() {
  TavuSolution* solution = currentSolution;
  if (!solution || !shell().mainWindow()) return;
  if (std::uint8_t* modified = documentModified(*solution, pageKind)) *modified = 1;
  shell().recordUndoStep(pageKind);
  shell().markDocumentChanged(true);
  enableOkAndCancel(false);
  pageDirty = false;
  shell().enableDocumentCommands();
  // The items point at the records that went: the tree is built again now.
  // The page, whose button is still handling its event, is built again
  // once that is over.
  if (pageTree && pageItem.IsOk()) shell().rebuildTreeAt(*pageTree, pageItem);
}

void tavuPanel::onFilePicked(wxFileDirPickerEvent& event) {
  event.Skip();
  auto* picker = dynamic_cast<wxFilePickerCtrl*>(event.GetEventObject());
  // Cleared before the tests below, so that an ignored event leaves no trace for the next one.
  // After a dialog, the button's handler has stored this picker and the result is true; for a
  // typed path the field is null and it is false.
  const bool fromDialog = std::exchange(dialogPick_, nullptr) == picker;
  if (!picker || !pageBuilt || pageControl(picker->GetName().utf8_string()) != picker) return;
  const std::string name = picker->GetName().utf8_string();
  changed_.insert(name);
  if (page_.onPick) {
    PageValues values = readValues();
    // Holds only during the hook, which can thus tell a path chosen in the dialog from one still
    // being typed.
    context_.pickedInDialog = fromDialog;
    page_.onPick(context_, name, values);
    context_.pickedInDialog = false;
    pageBuilt = false;
    applyValues(values);
    pageBuilt = true;
  }
  markPageDirty();
  showControlHelp(picker);
}

void tavuPanel::onColourChanged(wxColourPickerEvent& event) {
  event.Skip();
  auto* picker = dynamic_cast<wxColourPickerCtrl*>(event.GetEventObject());
  if (!picker || !pageBuilt || pageControl(picker->GetName().utf8_string()) != picker) return;
  changed_.insert(picker->GetName().utf8_string());
  markPageDirty();
}

void tavuPanel::onControlFocus(wxFocusEvent& event) {
  auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
  showControlHelp(control);
  // A page that always learns does so whichever control has the focus. Otherwise only the pitch
  // field counts, and the null test keeps a missing field from matching a null control.
  pitchLearnActive = learnDefault || (pitchLearnField && control == pitchLearnField);
  event.Skip();
}

namespace {
// One function is made per page type, so the table can hold plain builders without a type
// argument. The published panel is read once into a local pointer, and without a panel the request
// is dropped.
template <PanelPageType Type>
void buildPageOf(const PageRequest& request) {
  if (tavuPanel* panel = settingsPanel) panel->buildDescribedPage(Type, request);
}

// The page edits `record` of the document `kind`, whichever item opened it;
// with nothing to edit the panel shows no page.
template <PanelPageType Type>
void buildOn(PageRequest request, void* record, int kind) {
  // The request is a copy, so the caller's keeps its own record and document.
  request.record = record;
  request.documentKind = kind;
  if (record)
    buildPageOf<Type>(request);
  else if (tavuPanel* panel = settingsPanel)
    panel->clearPage();
}

// The record its item names; with none, no page.
template <PanelPageType Type>
void buildItemPageOf(const PageRequest& request) {
  buildOn<Type>(request, request.record, request.documentKind);
}

// These three give null when no solution is open or the document is absent, and buildOn then
// clears the panel.
void* loadedScore() { return currentSolution ? currentSolution->score.get() : nullptr; }
void* loadedUser() { return currentSolution ? currentSolution->user.get() : nullptr; }
void* loadedHardware() { return currentSolution ? currentSolution->hardware.get() : nullptr; }

// The page gets the whole score as its record. The kind passed along makes a later save mark and
// record an undo step for the score, whatever tree the item was in.
template <PanelPageType Type>
void buildScorePageOf(const PageRequest& request) {
  buildOn<Type>(request, loadedScore(), scoreDocument);
}

template <PanelPageType Type>
void buildUserPageOf(const PageRequest& request) {
  buildOn<Type>(request, loadedUser(), userDocument);
}

// A heading of the hardware tree.
template <PanelPageType Type>
void buildHardwarePageOf(const PageRequest& request) {
  PageRequest heading = request;
  // A heading stands for no single entry, so an index left in the request is not passed on to the
  // page.
  heading.index = 0;
  buildOn<Type>(heading, loadedHardware(), hardwareDocument);
}

// A port, slot, joystick or axis: the entry of the hardware its item's
// number names.
template <PanelPageType Type, int Entries>
void buildHardwareEntryPageOf(const PageRequest& request) {
  PageRequest entry = request;
  // The item's number becomes the page's index and must lie from 0 to Entries - 1. With 2 entries,
  // 0 and 1 open the page, while -1 or 2 hands a null record to buildOn, which clears the panel.
  entry.index = request.extra;
  buildOn<Type>(entry, request.extra >= 0 && request.extra < Entries ? loadedHardware() : nullptr, hardwareDocument);
}
}  // namespace

// Fills a table indexed by page type and hands it over whole at the end. The helper chosen for
// each type settles which record the page edits, which document a save marks, and whether a
// missing record clears the panel.
void installSettingsPanelPages() {
  PanelPages pages;
  pages.clearPage = [] {
    if (tavuPanel* panel = settingsPanel) panel->clearPage();
  };
  pages.builders[pageMidiIn] = buildHardwareEntryPageOf<pageMidiIn, kMidiOutDevices>;
  pages.builders[pageMidiOut] = buildHardwareEntryPageOf<pageMidiOut, kMidiOutDevices>;
  pages.builders[pageDefaultChannels] = buildHardwarePageOf<pageDefaultChannels>;
  pages.builders[pageMidiThru] = buildHardwarePageOf<pageMidiThru>;
  pages.builders[pageAudioInterface] = buildHardwarePageOf<pageAudioInterface>;
  pages.builders[pageAudioInstrument] = buildHardwarePageOf<pageAudioInstrument>;
  pages.builders[pageMidiOptions] = buildHardwarePageOf<pageMidiOptions>;
  pages.builders[pageMidiProcessor] = buildPageOf<pageMidiProcessor>;
  pages.builders[pageSf2Synth] = buildHardwarePageOf<pageSf2Synth>;
  pages.builders[pageVstiOutput] = buildHardwareEntryPageOf<pageVstiOutput, kVstInstruments>;
  pages.builders[pageJoystickDll] = buildHardwarePageOf<pageJoystickDll>;
  pages.builders[pageJoystickVelocity] = buildHardwareEntryPageOf<pageJoystickVelocity, 2>;
  pages.builders[pageJoystickAxis] = buildHardwareEntryPageOf<pageJoystickAxis, kJoystickAxes>;
  // The list is the item's record; the tree's document is the one it marks.
  pages.builders[pagePresets] = buildItemPageOf<pagePresets>;
  pages.builders[pageReverbChorus] = buildHardwarePageOf<pageReverbChorus>;
  pages.builders[pageEqualiserCompressor] = buildHardwarePageOf<pageEqualiserCompressor>;
  pages.builders[pageCurveTable] = buildItemPageOf<pageCurveTable>;
  pages.builders[pageComputerKey] = buildPageOf<pageComputerKey>;
  pages.builders[pageComputerKeyboard] = buildHardwarePageOf<pageComputerKeyboard>;
  // A balance learns from the MIDI-in device its item names.
  pages.builders[pageKeyboardBalance] = [](const PageRequest& request) {
    PageRequest balance = request;
    balance.index = request.extra;
    buildOn<pageKeyboardBalance>(balance, request.extra >= 0 && request.extra < kMidiInPorts ? request.record : nullptr,
                                 request.documentKind);
  };
  // These take the request as it stands, without buildOn's test for a null record. Whoever opens
  // such a page must supply the record: the fill of the selector page, for one, dereferences it at
  // once.
  pages.builders[pageNameOnly] = buildPageOf<pageNameOnly>;
  pages.builders[pageChordNote] = buildPageOf<pageChordNote>;
  pages.builders[pageChord] = buildPageOf<pageChord>;
  pages.builders[pageSelector] = buildPageOf<pageSelector>;
  pages.builders[pageSequence] = buildPageOf<pageSequence>;
  pages.builders[pageTranslator] = buildPageOf<pageTranslator>;
  pages.builders[pageCell] = buildPageOf<pageCell>;
  pages.builders[pageStyle] = buildPageOf<pageStyle>;
  pages.builders[pageSystem] = buildPageOf<pageSystem>;
  pages.builders[pageEvent] = buildPageOf<pageEvent>;
  pages.builders[pageChannelSettings] = buildPageOf<pageChannelSettings>;
  pages.builders[pageMusicalParameters] = buildPageOf<pageMusicalParameters>;
  // The list belongs to the translator whichever tree shows its item.
  pages.builders[pageDegrees] = [](const PageRequest& request) {
    buildOn<pageDegrees>(request, currentSolution ? currentSolution->translator.get() : nullptr, translatorDocument);
  };
  pages.builders[pageLanguage] = buildUserPageOf<pageLanguage>;
  pages.builders[pageNotation] = buildUserPageOf<pageNotation>;
  pages.builders[pageScoreColours] = buildUserPageOf<pageScoreColours>;
  pages.builders[pageInterpretation] = buildUserPageOf<pageInterpretation>;
  pages.builders[pageTrackHandling] = buildUserPageOf<pageTrackHandling>;
  pages.builders[pagePlayingParameters] = buildUserPageOf<pagePlayingParameters>;
  pages.builders[pageTempo] = buildUserPageOf<pageTempo>;
  pages.builders[pageTransposition] = buildUserPageOf<pageTransposition>;
  pages.builders[pageSystemsOrder] = buildScorePageOf<pageSystemsOrder>;
  pages.builders[pageVoices] = buildScorePageOf<pageVoices>;
  pages.builders[pageStaves] = buildScorePageOf<pageStaves>;
  pages.builders[pageScoreInfo] = buildScorePageOf<pageScoreInfo>;
  pages.builders[pageMixer] = buildUserPageOf<pageMixer>;
  // The names of the document whose tree shows the item.
  pages.builders[pageTrackNames] = [](const PageRequest& request) {
    TavuSolution* solution = currentSolution;
    // Only the score and the translator are offered here; another kind of document, or no
    // solution, gives null and so an empty panel.
    void* names = !solution                                    ? nullptr
                  : request.documentKind == scoreDocument      ? static_cast<void*>(solution->score.get())
                  : request.documentKind == translatorDocument ? static_cast<void*>(solution->translator.get())
                                                               : nullptr;
    buildOn<pageTrackNames>(request, names, request.documentKind);
  };
  installPanelPages(pages);
}

// Every control kind of the settings pages in the real panel: a fill shows
// the record in each widget, what the user changes in each widget reaches
// the record on OK, and a page button acts through its hook.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "engine/records/colour.h"
#include "engine/records/document_kind.h"
#include "panel/drawn_area.h"
#include "panel/settings_panel.h"
#include "panel/shared_controls.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
// Runs page descriptions made here through the real panel instead of the application's own pages.
// EveryValue is the record behind the first page: its fill and save hooks copy it to and from the
// named control values, shown() reads the widgets back into a second record, and expectSame
// compares the two. The second page reports through a Drawn that its hooks hold by reference. Both
// tests build the page, act on the widgets, press OK and look at what the hooks stored, so the
// record or Drawn must outlive its use by the page.
struct EveryValue {
  // The starting values are neither empty nor zero, so a control that the fill leaves out is
  // likely to show a difference.
  std::string text = "line", lines = "one\ntwo", path = "/tmp/tune.mid", colour = "rgb(10, 20, 30)";
  int box = 1, three = 2, spin = 7, mode = 1, own = 2, radio = 1, slider = 90;
  std::vector<int> picks = {0, 2};
  // Counts the calls of the button hook; no widget shows it and the save does not write it.
  int pressed = 0;
};

// These entries belong to no list of the panel: the page itself hands them over with its values.
const std::vector<std::string> kOwnEntries = {"first", "second", "third"};

ControlSpec spec(const char* name, int id, ControlKind kind) {
  ControlSpec made;
  made.name = name;
  made.id = id;
  made.kind = kind;
  return made;
}

// One control of each kind, bound to an EveryValue.
PageDescription everyKindPage() {
  PageDescription page;
  page.type = pageNameOnly;
  ControlSpec lines = spec("lines", 2027, ControlKind::text);
  lines.multiline = true;
  ControlSpec spin = spec("spin", 2030, ControlKind::spin);
  spin.max = 100;
  ControlSpec radio = spec("radio", 2033, ControlKind::radio);
  // The radio box takes its entries from the same list as the "mode" choice, but its value is the
  // position and not the text.
  radio.list = ChoiceListId::mode;
  ControlSpec slider = spec("slider", 2034, ControlKind::slider);
  slider.max = 127;
  slider.vertical = true;
  ControlSpec file = spec("file", 2035, ControlKind::file);
  file.wildcard = "MIDI (*.mid;*.MID)|*.mid;*.MID";
  ControlSpec button = spec("press", 2037, ControlKind::button);
  button.label = "OK";
  page.controls = {spec("text", 2026, ControlKind::text),
                   lines,
                   checkSpec("box", 2028, "Mode", ""),
                   spec("three", 2029, ControlKind::check3),
                   spin,
                   choiceSpec("mode", 2031, ChoiceListId::mode, ""),
                   spec("own", 2032, ControlKind::choice),
                   radio,
                   slider,
                   file,
                   spec("list", 2036, ControlKind::list),
                   button,
                   spec("colour", 2199, ControlKind::colour)};
  // Each cell names a control of the list above, so the names must match exactly. Empty names pad
  // the last row of the second grid to four cells.
  page.grids.push_back({4, 2, false, {{"text", "lines", "box", "three"}, {"spin", "mode", "own", "radio"}}});
  page.grids.push_back({4, 2, true, {{"slider", "file", "list", "press"}, {"colour", "", "", ""}}});
  // The cast cannot check the type: the page may only be built with a request whose record is an
  // EveryValue, as open() does.
  auto record = [](const PageContext& context) -> EveryValue& { return *static_cast<EveryValue*>(context.record); };
  page.fill = [record](const PageContext& context, PageValues& values) {
    const EveryValue& r = record(context);
    values["text"].text = r.text;
    values["lines"].text = r.lines;
    values["box"].number = r.box;
    values["three"].number = r.three;
    values["spin"].number = r.spin;
    // A choice carries its text, while the record keeps a position. The fill turns the position
    // into an entry and the save looks it up again: own = 2 becomes "third", then 2.
    values["mode"].text = choiceEntry(context.list(ChoiceListId::mode), r.mode);
    // This control has no list id, so its entries have to come with the fill, together with the
    // text to select among them.
    values["own"].items = kOwnEntries;
    values["own"].text = choiceEntry(kOwnEntries, r.own);
    values["radio"].number = r.radio;
    values["slider"].number = r.slider;
    values["file"].text = r.path;
    values["list"].items = kOwnEntries;
    values["list"].picks = r.picks;
    values["colour"].text = r.colour;
  };
  page.save = [record](const PageContext& context, const PageValues& values, SaveEffects&) {
    EveryValue& r = record(context);
    r.text = values.at("text").text;
    r.lines = values.at("lines").text;
    r.box = values.at("box").number;
    r.three = values.at("three").number;
    r.spin = values.at("spin").number;
    r.mode = choicePosition(context.list(ChoiceListId::mode), values.at("mode").text);
    r.own = choicePosition(kOwnEntries, values.at("own").text);
    r.radio = values.at("radio").number;
    r.slider = values.at("slider").number;
    r.path = values.at("file").text;
    r.picks = values.at("list").picks;
    r.colour = values.at("colour").text;
    return true;
  };
  // The hook counts the press and puts the button's name into another control's value, so the test
  // can see both the call and its effect on the page.
  page.onButton = [record](const PageContext& context, const std::string& button, PageValues& values) {
    ++record(context).pressed;
    values["text"].text = button;
    return true;
  };
  return page;
}

class PageMachinery : public SettingsPanel {
 protected:
  // The request keeps the address of the record, not a copy, so the caller's record is the one the
  // save changes.
  void open(EveryValue& record) {
    PageRequest request;
    request.record = &record;
    request.documentKind = userDocument;
    panel().buildDescribedPage(pageNameOnly, request, everyKindPage());
    settle(20);
  }
  // What each widget shows, as the record's values.
  EveryValue shown() {
    EveryValue seen;
    seen.text = control<wxTextCtrl>("text")->GetValue().utf8_string();
    seen.lines = control<wxTextCtrl>("lines")->GetValue().utf8_string();
    seen.box = control<wxCheckBox>("box")->GetValue();
    const wxCheckBoxState three = control<wxCheckBox>("three")->Get3StateValue();
    // The third state maps to 2, checked to 1 and unchecked to 0, as in the record.
    seen.three = three == wxCHK_UNDETERMINED ? 2 : three == wxCHK_CHECKED;
    seen.spin = control<wxSpinCtrl>("spin")->GetValue();
    // An unselected combo shows as -1, whatever its text.
    seen.mode = control<wxComboBox>("mode")->GetSelection();
    auto* own = control<wxComboBox>("own");
    // A wrong number of entries gives -2, which cannot be confused with the -1 of a combo without
    // a selection.
    seen.own = own->GetCount() == kOwnEntries.size() ? own->GetSelection() : -2;
    seen.radio = control<wxRadioBox>("radio")->GetSelection();
    seen.slider = control<wxSlider>("slider")->GetValue();
    seen.path = control<wxFilePickerCtrl>("file")->GetPath().utf8_string();
    wxArrayInt picks;
    control<wxListBox>("list")->GetSelections(picks);
    seen.picks.assign(picks.begin(), picks.end());
    const wxColour colour = control<wxColourPickerCtrl>("colour")->GetColour();
    // Goes through the engine's own text form, so the result can be compared with the string in
    // the record.
    seen.colour = colourToString({true, colour.Red(), colour.Green(), colour.Blue()});
    return seen;
  }
};

// Leaves out the count of presses. The caller's trace tells whether the fill or the save differed.
void expectSame(const EveryValue& a, const EveryValue& b) {
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.box, b.box);
  EXPECT_EQ(a.three, b.three);
  EXPECT_EQ(a.spin, b.spin);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.own, b.own);
  EXPECT_EQ(a.radio, b.radio);
  EXPECT_EQ(a.slider, b.slider);
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.picks, b.picks);
  EXPECT_EQ(a.colour, b.colour);
}

// Most wxWidgets setters change a widget without sending the event a user's action would. This
// sends it afterwards, with the id and the object that handlers use to recognise the control.
template <typename Control>
void notify(Control* control, wxEventType type) {
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  control->ProcessWindowEvent(event);
}

TEST_F(PageMachinery, EachKindShowsTheRecordAndGivesBackWhatTheUserChanged) {
  EveryValue record;
  open(record);
  {
    SCOPED_TRACE("the fill");
    expectSame(shown(), record);
  }
  EXPECT_FALSE(okEnabled()) << "a fill is no change";
  // A vertical slider has its lowest value at the top unless this style turns it round.
  EXPECT_EQ(control<wxSlider>("slider")->GetWindowStyle() & wxSL_INVERSE, wxSL_INVERSE) << "higher is higher";

  // Differs from the starting record in each compared value, so a control whose change is lost on
  // OK fails the comparison.
  EveryValue wanted;
  wanted.text = "other";
  wanted.lines = "three\nfour";
  wanted.box = 0;
  wanted.three = 1;
  wanted.spin = 42;
  wanted.mode = 0;
  wanted.own = 1;
  wanted.radio = 0;
  wanted.slider = 12;
  wanted.path = "/tmp/other.mid";
  wanted.picks = {1};
  wanted.colour = "rgb(200, 100, 50)";
  auto* colour = control<wxColourPickerCtrl>("colour");
  // The colour is changed first and alone: once another control had enabled OK, the check below
  // would prove nothing about the picker.
  colour->SetColour(wxColour(200, 100, 50));
  wxColourPickerEvent picked(colour, colour->GetId(), colour->GetColour());
  colour->ProcessWindowEvent(picked);
  EXPECT_TRUE(okEnabled()) << "a picked colour is a change";
  // Setting the value of a text control sends its own text event, so no notify is needed.
  control<wxTextCtrl>("text")->SetValue(wanted.text);
  control<wxTextCtrl>("lines")->SetValue(wanted.lines);
  control<wxCheckBox>("box")->SetValue(false);
  notify(control<wxCheckBox>("box"), wxEVT_CHECKBOX);
  // No event is sent for this box. OK is already enabled, and the save has to read the state from
  // the widget itself.
  control<wxCheckBox>("three")->Set3StateValue(wxCHK_CHECKED);
  type(control<wxSpinCtrl>("spin"), wanted.spin);
  choose(control<wxComboBox>("mode"), wanted.mode);
  choose(control<wxComboBox>("own"), wanted.own);
  control<wxRadioBox>("radio")->SetSelection(wanted.radio);
  notify(control<wxRadioBox>("radio"), wxEVT_RADIOBOX);
  control<wxSlider>("slider")->SetValue(wanted.slider);
  notify(control<wxSlider>("slider"), wxEVT_SLIDER);
  control<wxFilePickerCtrl>("file")->SetPath(wanted.path);
  auto* list = control<wxListBox>("list");
  // The list allows several picks, so the first and third entries would stay selected beside the
  // new one.
  list->DeselectAll();
  list->SetSelection(1);
  notify(list, wxEVT_LISTBOX);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  {
    SCOPED_TRACE("the save");
    expectSame(record, wanted);
  }
  // The page's button is also labelled "OK", yet the window's OK must not run its hook.
  EXPECT_EQ(record.pressed, 0);

  press(control<wxButton>("press"));
  EXPECT_EQ(record.pressed, 1) << "the page's button acts";
  EXPECT_EQ(control<wxTextCtrl>("text")->GetValue(), "press") << "and what it shows counts as a change";
  EXPECT_TRUE(okEnabled());
}
// A drawn area and a slider that leads another by half its steps: the area
// paints from what the controls hold, the follower's exact position is kept
// between the lead's moves.
struct Drawn {
  int paints = 0;
  // Stays at -1 until the first paint, then holds the lead's value as the drawing hook was given
  // it.
  int leadSeen = -1;
  int follower = 0;
};

// The hooks refer to the caller's Drawn, which must therefore live as long as the page is in use.
PageDescription drawnPage(Drawn& drawn) {
  PageDescription page;
  page.type = pageNameOnly;
  ControlSpec lead = spec("lead", 2034, ControlKind::slider);
  lead.max = 127;
  lead.vertical = true;
  ControlSpec follower = spec("follower", 2035, ControlKind::slider);
  follower.max = 127;
  follower.vertical = true;
  ControlSpec area = spec("area", kLabelId, ControlKind::drawing);
  area.width = 64;
  area.height = 32;
  page.controls = {lead, follower, area};
  page.grids.push_back({3, 2, false, {{"lead", "follower", "area"}}});
  page.fill = [](const PageContext&, PageValues& values) {
    // Number and exact position start equal, so the first move is measured from 10.
    values["lead"].number = 10;
    values["lead"].exact = 10;
    values["follower"].number = 10;
    values["follower"].exact = 10;
  };
  page.save = [&drawn](const PageContext&, const PageValues& values, SaveEffects&) {
    drawn.follower = values.at("follower").number;
    return true;
  };
  // Adds half of each lead step to the follower's exact position and shows the whole part. From
  // 10, the lead at 11 gives 10.5, shown as 10; at 12 it gives 11.0; at 100 the step of 88 adds 44
  // and gives 55.
  page.onMove = [](const PageContext&, const std::string& slider, PageValues& values) {
    if (slider != "lead") return;
    ControlValue& lead = values["lead"];
    // The lead's exact value serves as its position before the move. Without one the step is 0 and
    // the follower stays where it is.
    const double step = lead.number - lead.exact.value_or(lead.number);
    // Stored only after the step is computed, since it is the starting point of the next move.
    lead.exact = lead.number;
    ControlValue& follower = values["follower"];
    follower.exact = follower.exact.value_or(follower.number) + step / 2;
    // The cast drops the fraction from the shown number only; rounding the exact value as well
    // would lose each half step.
    follower.number = static_cast<int>(*follower.exact);
    // The user moved only the lead, so the hook has to name the other control whose value it
    // changed.
    values.markChanged("follower");
  };
  // Dark while the lead stands above the middle.
  page.onDraw = [&drawn](const PageContext&, const std::string&, const PageValues& values, int, int) {
    ++drawn.paints;
    drawn.leadSeen = values.at("lead").number;
    Drawing drawing;
    // With the lead at 10 the area is white, at 100 it is black, which lets one pixel tell which
    // state was drawn.
    drawing.background = drawn.leadSeen > 64 ? 0x000000 : 0xFFFFFF;
    return drawing;
  };
  return page;
}

TEST_F(PageMachinery, ADrawnAreaPaintsWhatTheControlsHoldAndALinkedSliderKeepsItsFractions) {
  Drawn drawn;
  // No record is given, because this page's hooks work on the captured Drawn alone.
  PageRequest request;
  request.documentKind = userDocument;
  panel().buildDescribedPage(pageNameOnly, request, drawnPage(drawn));
  settle(20);
  auto* area = dynamic_cast<DrawnArea*>(panel().pageControl("area"));
  auto* lead = control<wxSlider>("lead");
  auto* follower = control<wxSlider>("follower");
  ASSERT_TRUE(area && lead && follower);
  EXPECT_TRUE(area->IsShownOnScreen());
  EXPECT_GT(drawn.paints, 0) << "painted as it is shown";
  EXPECT_EQ(drawn.leadSeen, 10);
  EXPECT_FALSE(okEnabled());

  // Each move is followed by a settle, so the repaint and the follower's new position are there
  // before they are checked.
  auto slide = [&](int value) {
    lead->SetValue(value);
    notify(lead, wxEVT_SLIDER);
    settle(20);
  };
  slide(11);
  EXPECT_EQ(follower->GetValue(), 10) << "half a step";
  slide(12);
  EXPECT_EQ(follower->GetValue(), 11) << "the half kept from the last move";
  EXPECT_TRUE(okEnabled());

  // Earlier moves may have painted too, so the count is taken just before the move under test.
  const int paints = drawn.paints;
  slide(100);
  EXPECT_GT(drawn.paints, paints) << "painted again after the move";
  EXPECT_EQ(drawn.leadSeen, 100);
  EXPECT_EQ(follower->GetValue(), 55);
  const wxImage picture = area->snapshot().ConvertToImage();
  // The point lies well inside the 64 by 32 area, and the lead at 100 is over 64, so the
  // background must be black.
  EXPECT_EQ(picture.GetRed(10, 10), 0) << "the drawing the page described";
  press(frame->okButton);
  EXPECT_EQ(drawn.follower, 55) << "a slider the page moved is saved as shown";
}
}  // namespace

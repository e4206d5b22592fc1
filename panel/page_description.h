#pragma once
// A settings page said as data: its controls in creation order, its grid,
// and the fill, save and check-box hooks that move values between a record
// and the controls. The panel builds, fills and saves every page from its
// description; tests run the hooks without a display.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "panel/choice_lists.h"
#include "panel/page_values.h"
#include "ui/panel_pages.h"

struct ItemParams;
struct ScoreEvent;

constexpr int kLabelId = 2000;
constexpr int kNameId = 2203;

enum class ControlKind {
  label,
  text,
  check,
  check3,  // three states: 0 unticked, 1 ticked, 2 undetermined
  spin,
  choice,
  radio,
  slider,
  file,     // a path, with a button that opens the file dialog
  list,     // a list of several choices; the page fills its entries
  button,   // acts through the page's button hook
  drawing,  // an area painted from the page's `onDraw`
  colour,   // a colour picker; its value is the colour's CSS text
};

struct ControlSpec {
  std::string name{};  // the window name fills and saves find it by
  int id = kLabelId;   // the event table routes by it
  ControlKind kind = ControlKind::label;
  std::string label{};  // message id: a box's or a label's text
  std::string help{};   // message id: tooltip and help text
  int min = 0, max = 0;
  bool wrap = false;
  ChoiceListId list = ChoiceListId::none;  // a choice's or a radio box's entries
  bool focus = false;                      // its focus (a button's press too) shows its help
  bool hidden = false;                     // made, filled and saved, but not shown
  bool vertical = false;                   // a slider standing up, its higher values higher
  bool multiline = false;                  // a text of several lines
  bool live = false;                       // a spin or a box heard at once: see onSlide
  std::string wildcard{};                  // a file picker's file types
  bool saveFile = false;                   // a picker naming a file to write: asks before overwriting
  // A list whose selection only points the page's buttons at entries:
  // picked as in a file list, and no change of the page.
  bool workingSelection = false;
  // A choice whose text may also be typed: a text outside its list is
  // shown and saved as it stands.
  bool editable = false;
  // A radio box's own entries (message ids), when it has no shared list.
  std::vector<std::string> entries{};
  int width = 0, height = 0;  // a drawn area's size in pixels
};

// One row of the page's two-column grid; an empty name leaves the cell
// empty.
struct GridRow {
  std::string left, right;
  int border = 5;
};

// A grid under the first one, after a horizontal line when `ruled`. An
// empty name leaves a cell empty; a name of `stacks` stands for several
// controls, one above the other.
struct PageGrid {
  int columns = 2;
  int rowGap = 5;
  bool ruled = false;
  std::vector<std::vector<std::string>> rows;
  std::map<std::string, std::vector<std::string>> stacks{};
  std::vector<int> growable{};  // the columns that grow; none named: the last
};

// What a page works on while it is shown.
struct PageContext {
  void* record = nullptr;
  std::intptr_t record2 = 0;
  int documentKind = -1;
  PanelChoices* choices = nullptr;
  // Where a button's hook says why it did less than asked (a message id,
  // shown in the help area); null outside a button's hook.
  std::string* helpMessage = nullptr;
  // Set by a button's hook that replaced part of the page's document itself,
  // under the engine lock: the document is marked changed, its tree built
  // again and the page's item shown afresh. Null outside a button's hook.
  bool* documentReplaced = nullptr;
  // In onPick: the path came from the file dialog, not typed into the
  // picker's text.
  bool pickedInDialog = false;
  // What the page's controls show, while onSlide runs; null otherwise.
  const PageValues* shown = nullptr;
  // The fill that opens the page, not one of "Annuler" or after OK.
  bool fresh = false;
  const ChoiceList& list(ChoiceListId id) const { return (*choices)[id]; }
};

// What the tree shows after a save.
struct SaveEffects {
  std::optional<std::string> itemLabel;  // the item's new text
  bool relabelNeighbourhood = false;     // the chords and events around a note
  bool rebuildProgrammes = false;        // the programme chooser's tree
  std::optional<std::string> refusal;    // why a save was refused (a message id)
  bool hardwareChanged = false;          // the devices follow only after a restart
  // An event the save moved within its system's table: the items of that
  // table are renumbered, and the event is selected again.
  const ScoreEvent* movedEvent = nullptr;
  // The stored language number to install and keep, once the engine lock
  // is free: the texts built from then on follow it.
  std::optional<int> language;
};

// What a drawn area shows, in its own pixels from its top left corner.
struct Drawing {
  struct Point {
    int x = 0, y = 0;
  };
  struct Stroke {
    std::vector<Point> points;
    std::uint32_t colour = 0;  // 0xRRGGBB
    int width = 1;
    bool dots = false;  // a small disc at each point instead of a line through them
  };
  std::uint32_t background = 0xFFFFFF;
  std::vector<Stroke> strokes;
};

struct PageDescription {
  PanelPageType type = pageNone;
  std::vector<ControlSpec> controls;
  std::vector<GridRow> rows;
  int rowGap = 5;
  std::vector<PageGrid> grids;
  std::function<void(const PageContext&, PageValues&)> fill;
  // False refuses the input; the record is then as far as it got.
  std::function<bool(const PageContext&, const PageValues&, SaveEffects&)> save;
  // A check box of the page changed: the enabled states and shown values
  // that follow from it.
  std::function<void(const PageContext&, PageValues&)> onCheck;
  // A slider moved, or a live spin or box changed or was filled: what its
  // page hears at once (a live value), outside the engine lock; the record
  // itself waits for OK. A box's change reaches onCheck first.
  std::function<void(const PageContext&, const std::string& slider, int value)> onSlide;
  // A button of the page was pressed, outside the engine lock: true when
  // it changed what the controls show, which then counts as a change. Its
  // notices are shown once it returns.
  std::function<bool(const PageContext&, const std::string& button, PageValues&)> onButton;
  // A slider moved: the controls that follow it (linked sliders), changed
  // in `values` and marked changed; the moved slider's own `exact` is the
  // page's to update. The panel shows the result, whose own slider events
  // call no hook again. GUI thread, outside the lock.
  std::function<void(const PageContext&, const std::string& slider, PageValues&)> onMove;
  // What a drawn area shows for what the controls hold now; asked again
  // after every change of the page. It only reads.
  std::function<Drawing(const PageContext&, const std::string& area, const PageValues&, int width, int height)> onDraw;
  // A file picker of the page chose a path: what the page shows for it.
  std::function<void(const PageContext&, const std::string& picker, PageValues&)> onPick;
  // A note was written into the page's pitch field (GUI thread, outside
  // the lock): true when the page changed. Drawings are asked again.
  std::function<bool(const PageContext&)> onLearn;
  // Its pitch field learns as long as the page is shown, focused or not.
  bool learnAlways = false;
  bool relabelAfterFill = false;    // its pitch field shows in the item's label
  std::string openingHelp;          // the control whose help the help area shows as the page opens
  std::vector<PageNotice> notices;  // shown as the page is built, before its fill
  std::string pitchField;           // where notes played on the MIDI input go
};

// A fill as the panel runs it: the page's hook, then each spin and slider
// held to its range as the control holds it.
PageValues fillPageValues(const PageDescription& page, const PageContext& context);

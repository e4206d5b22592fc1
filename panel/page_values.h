#pragma once
// What a page's controls hold, by window name, apart from the windows: a
// page's fill writes it and its save reads it; the panel moves it into and
// out of the real controls. Tests drive fills and saves through it without
// a display.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A warning a page gives, shown as it stands (already translated) once
// the engine lock is let go.
struct PageNotice {
  std::string message;
  std::string caption;
};

struct ControlValue {
  int number = 0;    // a spin's, slider's or radio box's value; a box's tick
  std::string text;  // a text field's or a label's text; a choice's shown entry; a path
  bool enabled = true;
  std::vector<std::string> items;  // a list's entries, when its page fills them
  std::vector<int> picks;          // the entries of a list that are selected
  // A slider's exact position, where a page moves it by fractions of a
  // step (linked sliders): kept by the panel between events, while the
  // slider shows `number`.
  std::optional<double> exact;
};

class PageValues {
 public:
  ControlValue& operator[](const std::string& name) { return values_[name]; }
  // An unknown name reads as an empty, unticked value.
  const ControlValue& at(const std::string& name) const;
  bool ticked(const std::string& name) const { return at(name).number != 0; }
  const std::map<std::string, ControlValue>& all() const { return values_; }

  // The controls the user changed since the last fill.
  void markChanged(const std::string& name) { changed_.insert(name); }
  bool changed(const std::string& name) const { return changed_.count(name) != 0; }
  void forgetChanges() { changed_.clear(); }

  // What a fill found wrong in its record, for the user to read.
  void notify(PageNotice notice) { notices_.push_back(std::move(notice)); }
  const std::vector<PageNotice>& notices() const { return notices_; }

 private:
  std::map<std::string, ControlValue> values_;
  std::set<std::string> changed_;
  std::vector<PageNotice> notices_;
};

using ChoiceList = std::vector<std::string>;

// The entry a stored index shows; outside the list, its first entry, so
// that a stray value read from a document never indexes past the list.
// `offset` is the number of leading entries that stand for negative values
// ("(no)" for -1).
std::string choiceEntry(const ChoiceList& list, int stored, int offset = 0);
// The position of the text in the list, first exact match, minus `offset`;
// -1 - offset when it is not there.
int choicePosition(const ChoiceList& list, const std::string& text, int offset = 0);
// The index a choice saves: a stored value the list cannot show is kept
// unless the user chose an entry since the fill.
int savedChoice(const PageValues& values, const std::string& name, const ChoiceList& list, int stored, int offset = 0);
// The value a spin or a slider saves, `shift` taken off what it shows: a
// stored value it cannot show (outside min..max once shifted) is kept
// unless the user changed the control since the fill.
int savedSpin(const PageValues& values, const std::string& name, int stored, int shift, int min, int max);

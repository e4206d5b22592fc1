/*
 * Reads control values by name and converts between stored numbers and what choices and spins
 * show. The saving helpers return the stored number when its control could not show it and was not
 * changed.
 */
#include "panel/page_values.h"

const ControlValue& PageValues::at(const std::string& name) const {
  static const ControlValue none;
  const auto found = values_.find(name);
  return found == values_.end() ? none : found->second;
}

namespace {
bool shows(const ChoiceList& list, int stored, int offset) {
  return stored + offset >= 0 && stored + offset < static_cast<int>(list.size());
}
}  // namespace

std::string choiceEntry(const ChoiceList& list, int stored, int offset) {
  if (list.empty()) return {};
  return shows(list, stored, offset) ? list[stored + offset] : list.front();
}

int choicePosition(const ChoiceList& list, const std::string& text, int offset) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return static_cast<int>(i) - offset;
  // Undoes the offset as for a found entry: position -1 with an offset of 1 gives -2.
  return -1 - offset;
}

int savedChoice(const PageValues& values, const std::string& name, const ChoiceList& list, int stored, int offset) {
  if (!values.changed(name) && !shows(list, stored, offset)) return stored;
  return choicePosition(list, values.at(name).text, offset);
}

int savedSpin(const PageValues& values, const std::string& name, int stored, int shift, int min, int max) {
  // The range test uses the shifted number, because that is what the spin shows.
  if (!values.changed(name) && (stored + shift < min || stored + shift > max)) return stored;
  return values.at(name).number - shift;
}

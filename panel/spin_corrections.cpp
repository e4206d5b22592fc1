/*
 * Turns a number typed outside a spin's range into a translated sentence, filed under the
 * control's name so that it outlives the spin's own correction.
 */
#include "panel/spin_corrections.h"

#include "ui/translate.h"

wxString SpinCorrections::noteFor(const wxSpinCtrl& spin) {
  const std::string name = spin.GetName().utf8_string();
  long typed = 0;
  if (spin.GetTextValue().ToLong(&typed)) {
    if (typed > spin.GetMax() || typed < spin.GetMin()) {
      const bool above = typed > spin.GetMax();
      const int kept = above ? spin.GetMax() : spin.GetMin();
      const char* format = above ? "%ld depasse la valeur la plus haute, %d : %d est garde."
                                 : "%ld est sous la valeur la plus basse, %d : %d est garde.";
      // With a maximum of 127, typing 200 files kept 127; the next call reads 127 and returns the
      // same text.
      return (notes_[name] = {kept, wxString::Format(tr(format), typed, kept, kept)}).text;
    }
    // The spin's own correction comes as the kept value's text.
    if (auto note = notes_.find(name); note != notes_.end() && typed == note->second.kept) return note->second.text;
  }
  notes_.erase(name);
  return {};
}

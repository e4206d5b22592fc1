#include "windows/shortcut_keys.h"

#include "engine/numeric_helpers.h"

namespace {
// X hardware codes of the digit row, '1' to '0', whatever the layout.
constexpr long kFirstDigitRowCode = 10;
constexpr long kLastDigitRowCode = 19;
}  // namespace

std::uint32_t shortcutKeyCode(const wxKeyEvent& event) {
  // Unshifted, a French digit row sends its accented letters and signs,
  // not the codes the documents store for those keys.
  const long hardwareCode = static_cast<long>(event.GetRawKeyFlags());
  if (hardwareCode >= kFirstDigitRowCode && hardwareCode <= kLastDigitRowCode)
    return hardwareCode == kLastDigitRowCode ? '0' : '1' + (hardwareCode - kFirstDigitRowCode);
  return remapKeyCode(static_cast<std::uint32_t>(event.GetKeyCode()));
}

int keyModifierMask(const wxKeyEvent& event) {
  return (event.AltDown() ? 1 : 0) | (event.ControlDown() ? 2 : 0) | (event.ShiftDown() ? 4 : 0) |
         (event.MetaDown() ? 8 : 0);
}

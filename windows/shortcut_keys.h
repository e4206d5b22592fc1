#pragma once
// A key event as the shortcut list stores keys: the remapped key code and
// the modifier mask (1 Alt, 2 Control, 4 Shift, 8 Meta).

#include <wx/event.h>

#include <cstdint>

std::uint32_t shortcutKeyCode(const wxKeyEvent& event);
int keyModifierMask(const wxKeyEvent& event);

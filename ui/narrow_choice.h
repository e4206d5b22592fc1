#pragma once
// A read-only choice whose entries can be long (a device named by its ports,
// a path): its box shows them cut at the end rather than widen the page it
// stands on, and the open list shows them whole.

#include <wx/combobox.h>

// At most `widestChars` characters wide; any narrower choice is left as it is.
void keepChoiceNarrow(wxComboBox& choice, int widestChars);

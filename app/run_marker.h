#pragma once
// The mark of a run under way, in the per-user data folder: made as the
// program starts and removed by its clean exit. A start that finds it knows
// that the last run ended otherwise: a crash, or a program that hung and
// was killed.

#include <wx/string.h>

// At start: makes this run's mark, and says whether the last run had left
// its own behind.
bool markRunStart(const wxString& userDataDir);
// At the clean exit.
void removeRunMark(const wxString& userDataDir);

#pragma once
// The mark of a run under way, in the per-user data folder: made as the
// program starts and removed by its clean exit. A start that finds it knows
// that the last run ended otherwise: a crash, a program that hung and was
// killed, or an exit with a plug-in hung in its block. The mark is also the
// record of the plug-in calls under way, which names the plug-in such a run
// ended in.

#include <wx/string.h>

#include <string>
#include <vector>

struct LastRun {
  bool endedCleanly = true;
  // Whether the mark says which plug-ins were in a call; an older mark
  // does not.
  bool callsKnown = false;
  std::vector<std::string> pluginsInCall;
};

// At start, before any plug-in loads: makes this run's mark, which records
// the plug-in calls from now on, and says how the last run ended.
LastRun markRunStart(const wxString& userDataDir);
// At the clean exit; a mark that shows a plug-in inside a call (one whose
// block hung) is left for the next start.
void removeRunMark(const wxString& userDataDir);

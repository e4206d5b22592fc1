#pragma once

#include <wx/log.h>

// Per-message MIDI traces are formatted only while the log is verbose (the
// "Collecte logs" option).
inline bool midiTraceEnabled() { return wxLog::GetVerbose(); }

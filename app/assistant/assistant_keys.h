#pragma once
// What the assistant says of the playing keys, read from the hardware
// document it sets up (and the score window's own keys for the moves), so
// that it names the keys that play. GUI thread.

#include <wx/string.h>

struct TavuMateriel;
struct TavuUtilisateur;

struct AssistantKeys {
  // Each the keys' names, separated by blanks; empty when none.
  wxString notes;       // play notes, and so the score
  wxString pedal;       // hold the notes
  wxString smallMoves;  // a measure or an event on, without playing
  wxString largeMoves;  // a system on, the start, the end
};

AssistantKeys assistantKeys(const TavuMateriel& hardware, const TavuUtilisateur& user);

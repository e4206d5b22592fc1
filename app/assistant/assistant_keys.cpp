#include "app/assistant/assistant_keys.h"

#include <string>

#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_msg.h"
#include "engine/records/materiel.h"
#include "engine/records/utilisateur.h"
#include "windows/score_window.h"
#include "windows/score_window_ids.h"

namespace {
void addKey(wxString& names, const ShortcutRecord& key) {
  const std::string name = formatKeyName(key);
  if (name.empty()) return;
  if (!names.empty()) names << " ";
  names << wxString::FromUTF8(name);
}

template <typename Predicate>
wxString keysWhose(const ShortcutList& keys, Predicate playsIt) {
  wxString names;
  for (const ShortcutRecord* key : keys)
    if (playsIt(key->pitch)) addKey(names, *key);
  return names;
}

// The score window's keys for the commands, then the hardware's keys that
// fire the user's move triggers of the same moves.
wxString moveKeys(std::initializer_list<int> commands, std::initializer_list<int> triggers, const ShortcutList& keys,
                  const TavuUtilisateur& user) {
  wxString names;
  for (int command : commands)
    if (const int code = scoreWindowKey(command)) addKey(names, ShortcutRecord{code, 0});
  for (int trigger : triggers) {
    const PitchCode pitch = user.move[trigger].note.pitch;
    if (pitch < 0) continue;
    const wxString fired = keysWhose(keys, [pitch](PitchCode played) { return played == pitch; });
    if (!fired.empty()) names << " " << fired;
  }
  return names;
}
}  // namespace

AssistantKeys assistantKeys(const TavuMateriel& hardware, const TavuUtilisateur& user) {
  const ShortcutList& keys = hardware.shortcuts;
  AssistantKeys said;
  said.notes = keysWhose(keys, [](PitchCode pitch) { return pitch >= 0 && pitch < 128; });
  said.pedal = keysWhose(keys, [](PitchCode pitch) { return pitch >= kPedalPitchBase && pitch < kProgramPitchBase; });
  // The triggers as the engine numbers them: 7 and 1 the measures, 3 and 5
  // the events; 6 the start, 0 the end, 8 and 2 the systems.
  said.smallMoves =
      moveKeys({ID_SCORE_PREVIOUS_MEASURE, ID_SCORE_NEXT_MEASURE, ID_SCORE_PREVIOUS_EVENT, ID_SCORE_NEXT_EVENT},
               {7, 1, 3, 5}, keys, user);
  said.largeMoves = moveKeys({ID_SCORE_START, ID_SCORE_END, ID_SCORE_PREVIOUS_SYSTEM, ID_SCORE_NEXT_SYSTEM},
                             {6, 0, 8, 2}, keys, user);
  return said;
}

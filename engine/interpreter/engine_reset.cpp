/*
 * Returns the interpreter to a known state, either on the player's trigger or after a reload. Both
 * paths silence the output and then enter a style with zero trigger values. The reload path also
 * clears the pending notes and key marks before it shows the triggers again, because a later clear
 * would wipe the new marks.
 */
#include "engine/interpreter/engine_reset.h"

#include "engine/interpreter/key_marks.h"
#include "engine/interpreter/pending_notes.h"
#include "engine/interpreter/selectors.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/trigger_matching.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/key_mark_table.h"
#include "engine/score/score_play.h"
#include "engine/solution.h"
#include "engine/status_message.h"

// Returning true keeps the key from being played as a note. The current style is stopped before
// the general silence, then entered afresh.
bool allNoteOff(DispatchContext& event) {
  if (!currentSolution || firesOn(currentSolution->user->allnoteoff, event) <= 0) return false;
  setStatusMessage(StatusText::allNoteOff);
  TavuTranslateur& translator = *currentSolution->translator;
  stopStyle(translator.currentStyle);
  allNotesOff();
  switchToStyle(translator.currentStyle, 0, 0, 0);
  return true;
}

void resetEngineAfterReload() {
  if (!currentSolution) return;
  TavuUtilisateur& user = *currentSolution->user;
  TavuTranslateur& translator = *currentSolution->translator;
  resetAllChannels();
  for (auto& index : equaliserCurveIndex) index = -1;
  pendingNoteTable.reset();
  for (SequenceRecord* sequence : user.listesequence) {
    // Only the first sequence flagged as default is entered.
    if (!sequence->defaut) continue;
    playSequenceStep(user.listesequence, *sequence, 0, 0, 0, 0, 0);
    break;
  }
  keyMarkTable.clear();
  pushGuiMessage(0, GUI_KEYBOARD_RESET, -1, -1);
  for (const Selecteur* trigger : {&user.allnoteoff, &user.taptempo, &user.transposedown, &user.transposeup})
    markSelecteurKeys(*trigger, true, 1, 0);
  for (int voice = 0; voice < 4; ++voice) {
    currentSolution->score->voiceNewSystem[voice] = 1;
    markSelecteurKeys(user.voice[voice], true, 1, 0);
  }
  resetScorePlay();
  markStyleListKeys(translator.listestyle, true);
  markSequenceListKeys(user.listesequence, true);
  markSequenceListKeys(user.listemapping, true);
  if (!translator.listestyle.empty()) {
    // Without a default flag, the first style is used.
    int first = 0;
    for (int i = 0; i < translator.listestyle.count(); ++i)
      if (translator.listestyle.at(i)->defaut) {
        first = i;
        break;
      }
    switchToStyle(first, 0, 0, 0);
  }
  user.keyOffset = 0;
  // A negative start means no reference, so the next score event sets one instead of measuring a
  // tempo across the reload.
  scoreTempoReference.start = -1;
  pushGuiMessage(0, GUI_SCORE_RESYNC, 0, 0);
}

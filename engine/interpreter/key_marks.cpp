/*
 * Turns the notes of selecteurs into marks on the monitor's keyboard. The list functions walk down
 * to markSelecteurKeys, which passes single notes to markNote for their default sign and colour
 * and then to postMonitorKeyMark. That last step packs colour and sign into one number, stores it
 * in keyMarkTable and queues a window message only when none is pending.
 */
#include "engine/interpreter/key_marks.h"

#include "engine/midi/gui_message_ring.h"
#include "engine/midi/key_mark_table.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"

void postMonitorKeyMark(int pitch, int channel, int sign, int colour, bool on, bool mark) {
  // Pedals, programmes and keys transposed past the keyboard have no key.
  if (pitch < 0 || pitch > 127) return;
  colour = clampInt(colour, 0, 4);
  // Zero clears the key. Otherwise the low four bits hold colour + 1, so that colour 0 still
  // differs from a cleared key, and the sign sits above them: colour 3 with sign 1 gives 4 | 16 =
  // 20.
  int look = (colour == 4 || sign == -1 || !on) ? 0 : (((colour + 1) & 15) | (sign << 4));
  keyMarkTable.set(mark ? KeyMarkTable::marked : KeyMarkTable::unmarked, channel, pitch, look);
  // One message tells the window of every mark written until it reads them.
  if (keyMarkTable.claimMessage() && !pushGuiMessage(0, GUI_KEY_MARKS, -1, -1)) keyMarkTable.releaseMessage();
}

namespace {
void markNote(const NoteRecord& note, bool on, int defaultSign, int transposition) {
  // Tested before transposing, because a pitch of -1 moved up by 5 would otherwise mark key 4.
  if (note.pitch < 0) return;
  postMonitorKeyMark(note.pitch + transposition, note.params.chan.effective,
                     note.signe == -1 ? defaultSign : note.signe, note.colour == -1 ? 3 : note.colour, on, true);
}
}  // namespace

void markSelecteurKeys(const Selecteur& selecteur, bool on, int defaultSign, int transposition) {
  markNote(selecteur.note, on, defaultSign, transposition);
  for (const ChordRecord* chord : selecteur.listechord)
    for (const NoteRecord* note : chord->listenote) markNote(*note, on, defaultSign, transposition);
}

void markCellListKeys(const CellList& cells, bool on) {
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  // Cells are matched against the key before transposing, so their marks move by the same amount
  // to sit on the keys really pressed.
  int transposition = user && user->transposeselecteur ? user->transpose.load() : 0;
  for (const CellRecord* cell : cells) markSelecteurKeys(cell->selecteur, on, 1, transposition);
}

void markStyleListKeys(const StyleList& styles, bool on) {
  for (const StyleRecord* style : styles) markSelecteurKeys(style->selecteur, on, 1, 0);
}

void markCellSubListKeys(const CellRecord& cell, bool on) {
  markSequenceListKeys(cell.listemapping, on);
  markSequenceListKeys(cell.listesequence, on);
}

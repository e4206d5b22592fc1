/*
 * Copies one note over another while the target's held channel and pitch survive the assignment.
 */
#include "engine/records/note_chord.h"

void assignNoteRecord(NoteRecord* target, const NoteRecord* source) {
  if (!target || !source) return;
  int heldChannel = target->heldChannel;
  int heldPitch = target->heldPitch;
  *target = *source;
  target->heldChannel = heldChannel;
  target->heldPitch = heldPitch;
}

#pragma once
// The Edit menu's tree edits of a score's events and measures.

class tavuDurmelin;

// Cuts the selected event to the item clipboard.
void cutScoreEvent(tavuDurmelin& frame);
// A new event after the selected one, or at the end of the selected measure.
void addScoreEvent(tavuDurmelin& frame);
// The clipboard's event after the selected one, or its measure's events in
// place of the selected measure's.
void pasteScoreEvents(tavuDurmelin& frame);

#pragma once
// The item clipboard's copies of a score event and of a measure, which the
// list and whole-record tables do not describe.

// The copy of a score event, or of a measure's events as a table of their
// own; null for the other kinds.
void* copyScoreItem(int kind, const void* record, int measure);
// Frees such a copy; false for the other kinds.
bool freeScoreItem(int kind, void* record);

#pragma once
// Undo and redo per document.

class tavuDurmelin;

// Records a step (true, true), restarts the history (true, false), undoes
// (false, true) or redoes (false, false) for one document, under the
// engine lock, whose release recompiles the score.
bool updateUndoHistory(tavuDurmelin& frame, bool record, bool forward, int kind);

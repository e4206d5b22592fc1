#pragma once
// Brings every derived value of the loaded documents up to date: the
// inheritance pass, the score's compile, layout and rhythm synthesis, and
// the channel extensions over the channels the notes use. The engine lock
// pair calls it when an edit asks for it.
//
// The thread that holds the engine lock pair, in practice the GUI thread;
// the engine thread and the score window see only finished results.

// `argument` is what the unlock passes on; nothing reads it yet.
void recompileScore(int argument);

#pragma once
// The layout of the compiled score for the score window: each play-order
// entry's first measure number, the line and beat unit at which every
// measure is drawn, where a time signature is drawn, and which lines a
// note reaches from the line before.
//
// The thread that holds the engine lock pair; the score window reads the
// tables under scoreMutex. Measures past the 256th of a system are not laid
// out ("Trop de mesures dans un systeme", once per layout).

#include "engine/score/item_inheritance.h"

// Compiles the loaded score, lays it out, chains the voices and writes the
// rhythm synthesis; nothing without a user document or a score.
void layoutScore(UsedChannels& used);

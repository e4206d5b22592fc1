#pragma once
// The selector page (43) and the chord-note page (41), whose form follows
// the note's place: a note to play, or a note of a selecteur to press.

#include "panel/page_description.h"

struct NoteRecord;

PageDescription selectorPage();
// Refills the table list with the curves of the note's document.
PageDescription chordNotePage(const NoteRecord& note);

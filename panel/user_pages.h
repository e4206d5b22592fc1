#pragma once
// The pages of the user document: display (language, notation, score
// colours) and playing (interpretation, voices, playing parameters, tempo,
// transposition). Each edits the user record the context holds.

#include "panel/page_description.h"

PageDescription languagePage();
PageDescription notationPage();
PageDescription scoreColoursPage();
PageDescription interpretationPage();
PageDescription trackHandlingPage();
PageDescription playingParametersPage();
PageDescription tempoPage();
PageDescription transpositionPage();

// The stored language number (56, 78) of a toolkit language id: any French
// is French, everything else English.
int storedLanguageOfToolkit(int toolkitLanguage);

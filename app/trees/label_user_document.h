#pragma once
// The user document every tree label reads (note names, transposition).

#include "engine/records/utilisateur.h"

// The user document the labels read; its defaults while none is loaded.
const TavuUtilisateur& labelUserDocument();

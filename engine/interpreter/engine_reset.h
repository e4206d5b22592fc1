#pragma once
// The All Note Off trigger, and the reset after the documents were
// reloaded: everything silenced, pending notes forgotten, every trigger
// shown again and the default style and sequence entered.

#include "engine/interpreter/dispatch_context.h"

bool allNoteOff(DispatchContext& event);
void resetEngineAfterReload();

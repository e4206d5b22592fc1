/*
 * Holds a borrowed pointer, never null, to the Shell callers reach.
 */
#include "ui/shell_services.h"

namespace {
Shell nothing;
Shell* installed = &nothing;
}  // namespace

void installShell(Shell* given) { installed = given ? given : &nothing; }

Shell& shell() { return *installed; }

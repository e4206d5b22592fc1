#pragma once
// The shell as the windows and the panel reach it: the main window while it
// exists, nothing once it is gone.

#include "ui/shell_services.h"

Shell& mainWindowShell();

#pragma once
// A plug-in library the user chose in a page's file dialog.

#include <string>

// Allowed to open from now on, on this computer: the next start opens it
// without asking. A typed path is left to the start's question.
void allowPluginChosenInDialog(const std::string& file);

#pragma once
// The status text that the next tick shows in the main window, the monitor
// and the score window. Any thread.

#include <string>

void setStatusMessage(const std::string& text);
std::string statusMessage();

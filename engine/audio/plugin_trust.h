#pragma once
// Plug-ins are programs, and a hardware document can name any library:
// opening a document must not run code unasked. Once the application asks
// for it, a start opens only the plug-in files the user has allowed and
// keeps the names of the others for the application to ask about; the
// engine alone (tools, benchmarks) opens what its documents name.

#include <optional>
#include <string>
#include <vector>

// GUI thread. From now on only these files (and those allowed later) open;
// none: every file opens, as when the engine runs alone.
void requireAllowedPlugins(const std::optional<std::vector<std::string>>& files);
void allowPlugin(const std::string& file);
// GUI thread: the file is no longer allowed, until allowed again.
void disallowPlugin(const std::string& file);
std::vector<std::string> allowedPlugins();
// The start-up's test; a file that is not allowed is remembered.
bool mayOpenPlugin(const std::string& file);
// The files starts left closed since the last call, each once.
std::vector<std::string> takeRefusedPlugins();

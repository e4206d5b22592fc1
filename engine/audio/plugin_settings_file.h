#pragma once
// Plug-in settings exchanged as preset files: a program or a whole bank,
// either as parameter values or as the plug-in's opaque chunk. Every field
// is big-endian.

#include <cstdint>
#include <span>
#include <string>

namespace platform::plugins {
class Plugin;
}

// Applies the content of a settings file to `plugin`; `file` only names it
// in the messages. A file that ends early is refused, and the plug-in keeps
// what was applied before the end.
bool applyVstSettingsBytes(const std::string& file, std::span<const std::uint8_t> bytes,
                           platform::plugins::Plugin& plugin);

// Control thread. A null plug-in is refused with a message.
bool loadVstSettingsFile(const std::string& file, platform::plugins::Plugin* plugin);
// Writes the plug-in's current program as a chunk program file; the program
// takes the file's name.
bool saveVstSettingsFile(const std::string& file, platform::plugins::Plugin* plugin);

#pragma once
// Preset list files (element "progs").

#include <memory>
#include <string>

#include "engine/records/curves_programmes.h"

// The presets of the file, or null when it is missing or unreadable.
std::unique_ptr<PresetList> loadPresetsXml(const std::string& path);

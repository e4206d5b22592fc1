#include "documents/preset_lists_xml.h"

// The reader of the preset files comes with the document files; until then
// every file reads as missing, which the solution root already handles.
std::unique_ptr<PresetList> loadPresetsXml(const std::string&) { return nullptr; }

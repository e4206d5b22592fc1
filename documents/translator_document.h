#pragma once
// The translator document (.tvt): the `mapper` element with the translator's
// styles, cells, curves, track names and degrees, and its save and load.

#include <array>
#include <string>

#include "documents/document_load.h"
#include "documents/element_table.h"
#include "engine/records/translateur.h"

using TrackNames = std::array<std::string, 16>;

// `trackname`: all sixteen names always written; the score stores its track
// names the same way.
const ElementDescription<TrackNames>& trackNamesElement();
// A cell's chord is always written; a cell read without one keeps the
// empty default chord.
const ElementDescription<CellRecord>& celluleElement();
const ElementDescription<StyleRecord>& styleElement();
// The document element. Which style and cell are current is not stored.
const ElementDescription<TavuTranslateur>& translateurElement();

// Writes the loaded solution's translator to its file, as plain XML or as a
// ZIP archive, replacing the old file only once the new one is complete.
// False, with the reason logged, when there is no translator or the save
// failed. Runs on the GUI thread; only reads the record.
bool saveTranslateurXml(bool plainXml);

// Replaces the loaded solution's translator by a new one read from `path`
// (an empty path: a default translator). A translator never overlays the
// current one. False, with the reason logged and the current translator
// untouched, when the file is missing, damaged, hostile or holds no
// translator. Runs on the GUI thread inside the engine lock pair.
bool loadTranslateurXml(const std::string& path);
// The two halves of that load: reading and parsing the file, which needs no
// lock, and filling and installing the translator, inside the lock.
OpenedDocument openTranslateurFile(const std::string& path);
bool installTranslateur(const OpenedDocument& opened);

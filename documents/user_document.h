#pragma once
// The user document (.tvu): the `user` element with the player's options,
// mixer, score display, triggers, lists, presets and tuning, and its save
// and load.

#include <string>

#include "documents/document_load.h"
#include "documents/element_table.h"
#include "engine/records/utilisateur.h"

// The document element. The runtime fields (keyOffset, maxUnitsPerLine,
// displayBeatMarks, undoCounter, modified) are not stored.
const ElementDescription<TavuUtilisateur>& utilisateurElement();

// Appends `user` for the record under `parent`; nothing for no record.
void writeUtilisateur(wxXmlNode* parent, const TavuUtilisateur* user, const ElementContext& context);

// Writes the loaded solution's user record to its file, as plain XML or as
// a ZIP archive, replacing the old file only once the new one is complete.
// False, with the reason logged, when there is no user record or the save
// failed. Runs on the GUI thread; only reads the record.
bool saveUtilisateurXml(bool plainXml);

// Replaces the loaded solution's user record by one read from `path` (an
// empty path: a default record). A root with `include` 1 overlays the
// current record instead: what the file leaves out stays, its curves,
// sequences and mappings follow the current ones, its presets replace
// them. False, with the reason logged and the record untouched, when the
// file is missing, damaged, hostile or holds no `user`. Runs on the GUI
// thread inside the engine lock pair.
bool loadUtilisateurXml(const std::string& path);
// The two halves of that load: reading and parsing the file, which needs no
// lock, and filling and installing the record, inside the lock.
OpenedDocument openUtilisateurFile(const std::string& path);
bool installUtilisateur(const OpenedDocument& opened);

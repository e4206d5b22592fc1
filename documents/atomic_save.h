#pragma once
// Saving a document file so that the file it replaces survives any failure:
// the new content goes to a temporary file in the same folder, reaches the
// disk, and only then takes the target's name.

#include <wx/xml/xml.h>

#include <optional>
#include <string>

// Writes the document to `path`, as plain XML or as a ZIP archive holding
// one entry named after the file and dated now. False, with the reason
// logged as an error, when any step fails; the old file is then untouched
// and no temporary file is left behind, except when only the final sync of
// the folder failed, after the new file already took the target's name.
bool saveDocumentFile(const wxXmlDocument& document, const std::string& path, bool plainXml);

// The steps of a save, in order.
enum class SaveStep { xmlText, zipEntry, zipArchive, createTemporary, write, sync, close, rename, syncFolder };

// Tests only: every later save fails at `step` as if the system refused it,
// until called again with nothing.
void failSaveStepForTesting(std::optional<SaveStep> step);

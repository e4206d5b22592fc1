#pragma once
// Saving a document, or another file of the user's, so that the file it
// replaces survives any failure: the new content goes to a temporary file in
// the same folder, reaches the disk, and only then takes the target's name.

#include <wx/xml/xml.h>

#include <optional>
#include <string>

// Writes the document to `path`, as plain XML or as a ZIP archive holding
// one entry named after the file and dated now; the new file keeps the old
// one's permissions and, where the process may give it, its owner. False,
// with the reason logged as an error, when any step fails or when a plain
// write would be refused the old file (read-only, or not the user's to
// write); the old file is then untouched and no temporary file is left
// behind, except when only the final sync of the folder failed, after the
// new file already took the target's name. A save also removes the
// temporary files that killed saves of the same file left behind.
bool saveDocumentFile(const wxXmlDocument& document, const std::string& path, bool plainXml);

// Writes `bytes` to `path` the same way, steps, refusals and all.
bool saveFileContents(const std::string& bytes, const std::string& path);

// Removes from `folder` the temporary files that killed saves of any of its
// files left behind; other files are not touched.
void removeLeftTemporariesIn(const std::string& folder);

// The steps of a save, in order.
enum class SaveStep { xmlText, zipEntry, zipArchive, createTemporary, write, sync, close, rename, syncFolder };

// Tests only: every later save fails at `step` as if the system refused it,
// until called again with nothing.
void failSaveStepForTesting(std::optional<SaveStep> step);

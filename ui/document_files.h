#pragma once
// The four documents as files: what each is called, how it is chosen and
// written, and where the solution keeps its file name and modified flag.

#include <wx/string.h>

#include <cstdint>
#include <string>

struct TavuSolution;

struct DocumentFile {
  const char* tabTitle;
  const char* saveFailure;
  const char* chooserTitle;
  const char* wildcard;  // both cases of the extension: the toolkit's filters match case
  bool (*write)(bool plainXml);
  std::string TavuSolution::*fileName;
};

// By documentKind (0 translator, 1 score, 2 user, 3 hardware).
const DocumentFile& documentFile(int kind);
// The document's own modified byte, or null when the solution lacks it.
std::uint8_t* documentModified(TavuSolution& solution, int kind);
bool isDocumentModified(TavuSolution& solution, int kind);
// "Score 'feelings-notes'": the kind and the name of its file, or
// `unsavedName` for a document without one, as the questions name it.
wxString documentTitle(TavuSolution& solution, int kind, const wxString& unsavedName = wxString());
// The time the score window compares a score file against; kNoFileTime
// when the file cannot be read.
std::int64_t fileModificationTime(const std::string& path);

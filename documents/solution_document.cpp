/*
 * Saves and loads the solution, which names four other documents but holds none of their content.
 * The table kSolutionFiles drives both directions, so writing and reading agree on elements and
 * members. Loading builds a separate root first and swaps it into currentSolution only when the
 * file could be read.
 */
#include "documents/solution_document.h"

#include <wx/xml/xml.h>

#include <utility>

#include "documents/atomic_save.h"
#include "documents/document_file.h"
#include "documents/preset_lists_xml.h"
#include "documents/stored_paths.h"
#include "documents/xml_attributes.h"

namespace {
// Ties an element to two members of TavuSolution: the resolved path and the text kept when it
// could not be resolved. Both are needed for a save to give back a name that was not found.
struct SolutionFile {
  const char* element;
  const char* defaultName;  // taken when the solution names no file of the kind
  std::string TavuSolution::*name;
  std::string TavuSolution::*unresolved;
};

// In file order.
const SolutionFile kSolutionFiles[] = {
    {"filescore", ".\\default.tvp", &TavuSolution::filescore, &TavuSolution::filescoreUnresolved},
    {"filemapper", ".\\default.tvt", &TavuSolution::filemapper, &TavuSolution::filemapperUnresolved},
    {"fileuser", ".\\default.tvu", &TavuSolution::fileuser, &TavuSolution::fileuserUnresolved},
    {"filehardware", ".\\default.tvm", &TavuSolution::filehardware, &TavuSolution::filehardwareUnresolved},
};
}  // namespace

void writeSolution(wxXmlNode* parent, const TavuSolution* root, const std::string& documentFolder) {
  if (!root) return;
  wxXmlNode* solution = appendElement(parent, "solution");
  for (const SolutionFile& file : kSolutionFiles)
    setAttribute(appendElement(solution, file.element), "file",
                 storedPathText(PathField{root->*file.name, root->*file.unresolved}, documentFolder));
}

bool saveSolutionXml(const std::string& path) {
  if (!currentSolution) return false;
  std::unique_ptr<wxXmlDocument> document = newDocumentXml(DocumentRoot::solution);
  // The folder is that of the file being written, so saving a solution elsewhere works out its
  // relative paths afresh.
  writeSolution(document->GetRoot(), currentSolution, documentFolderOf(path));
  return saveDocumentFile(*document, path, true);
}

std::unique_ptr<TavuSolution> readSolutionFile(const std::string& path) {
  if (path.empty()) return newSolution(loadBuiltInPresetLists());
  std::unique_ptr<wxXmlDocument> document = readDocumentFile(path);
  // Tested before a root is made, so an unreadable file gives null and not a root full of
  // defaults.
  if (!document) return nullptr;
  std::unique_ptr<TavuSolution> root = newSolution(loadBuiltInPresetLists());
  const std::string folder = documentFolderOf(path);
  const wxXmlNode* solution = findChildElement(document->GetRoot(), "solution");
  for (const SolutionFile& file : kSolutionFiles) {
    std::string stored;
    if (getStringAttr(findChildElement(solution, file.element), "file", stored)) {
      PathField field;
      // A missing file leaves the path empty and its text in `unresolved`, with a warning.
      readPathField(field, stored, folder, true);
      (*root).*file.name = std::move(field.path);
      (*root).*file.unresolved = std::move(field.unresolved);
    } else {
      // The default documents are optional: one that is not there is no loss.
      (*root).*file.name = makeAbsolutePath(file.defaultName, folder, true);
    }
  }
  return root;
}

void installSolution(std::unique_ptr<TavuSolution> root) {
  if (!root) return;
  // The exchange publishes the new root before the old one is freed, so currentSolution never
  // points to freed memory. `release` hands ownership to that pointer.
  freeSolution(currentSolution.exchange(root.release()));
}

bool loadSolutionXml(const std::string& path) {
  std::unique_ptr<TavuSolution> root = readSolutionFile(path);
  if (!root) return false;
  installSolution(std::move(root));
  return true;
}

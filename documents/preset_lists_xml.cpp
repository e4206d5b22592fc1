/*
 * Turns preset lists to and from XML and loads the beginner's example scores. Documents and preset
 * files share writeProgs and readProgs, so both store a set alike. The file loaders check that the
 * path exists, parse the document, then hand its folder on for resolving stored paths. Preset
 * loads return a new list, while the beginner load changes the current solution.
 */
#include "documents/preset_lists_xml.h"

#include <wx/log.h>

#include <filesystem>

#include "documents/atomic_save.h"
#include "documents/document_file.h"
#include "documents/stored_paths.h"
#include "documents/tuning_elements.h"
#include "engine/score/item_inheritance.h"
#include "engine/solution.h"

namespace {
// In a preset list an empty set still counts, so it is written too.
const ElementDescription<ProgrammeSet>& presetSetElement() {
  static const ElementDescription<ProgrammeSet> description = [] {
    ElementDescription<ProgrammeSet> set = chanTuningListElement();
    // Clears the condition on a copy, so the element description other lists use keeps its own.
    set.writtenIf = nullptr;
    return set;
  }();
  return description;
}

// Turns each backslash followed by n into one line break, so the four characters a\nb become
// three. A backslash before anything else, or at the very end, is kept.
std::string withLineBreaks(const std::string& text) {
  std::string broken;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool pair = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n';
    broken += pair ? '\n' : text[i];
    if (pair) ++i;
  }
  return broken;
}
}  // namespace

void writeProgs(wxXmlNode* parent, const PresetList& list, const ElementContext& context) {
  if (list.empty()) return;
  writeEntries(appendElement(parent, "progs"), list, presetSetElement(), context);
}

bool readProgs(const wxXmlNode* progs, PresetList& list, const ElementContext& context) {
  if (!progs) return false;
  list.clear();
  const std::string& name = presetSetElement().name;
  for (const wxXmlNode* node = findChildElement(progs, name); node; node = findNextSiblingElement(node, name)) {
    // Tested before the insert, so a full list keeps its first kCapacity sets and the message
    // appears once.
    if (list.count() == PresetList::kCapacity) {
      wxLogMessage("XML PROG : %s overflow", name.c_str());
      break;
    }
    ProgrammeSet* set = list.insert(nullptr, -1);
    readElement(node, presetSetElement(), *set, context);
    // Marking follows the read because it also covers the programmes, which the set holds only by
    // then.
    markListEntries(set, 1);
  }
  return true;
}

std::unique_ptr<PresetList> loadPresetsXml(const std::string& path) {
  if (path.empty()) return nullptr;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return nullptr;
  std::unique_ptr<wxXmlDocument> document = readDocumentFile(path);
  if (!document) return nullptr;
  auto list = std::make_unique<PresetList>();
  // The result is ignored: a readable file without progs gives an empty list, not null.
  readProgs(findChildElement(document->GetRoot(), "progs"), *list, ElementContext{documentFolderOf(path)});
  return list;
}

bool savePresetsXml(const std::string& path, const PresetList* list) {
  if (!list) return false;
  std::unique_ptr<wxXmlDocument> document = newDocumentXml(DocumentRoot::solution);
  writeProgs(document->GetRoot(), *list, ElementContext{documentFolderOf(path)});
  return saveDocumentFile(*document, path, false);
}

bool loadBeginnerListXml(const std::string& path) {
  if (!currentSolution || path.empty()) return false;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return false;
  std::unique_ptr<wxXmlDocument> document = readDocumentFile(path);
  if (!document) return false;
  const std::string folder = documentFolderOf(path);
  // Filled apart from the solution and assigned at the end, so an early return leaves the old list
  // whole.
  BeginnerList list;
  const wxXmlNode* beginner = findChildElement(document->GetRoot(), "beginner");
  for (const wxXmlNode* node = findChildElement(beginner, "filescore"); node;
       node = findNextSiblingElement(node, "filescore")) {
    std::string file;
    // An entry without a file attribute uses no slot and cannot cause the overflow.
    if (!getStringAttr(node, "file", file)) continue;
    if (list.count == BeginnerList::kEntries) {
      wxLogMessage("XML : %s overflow", "filescore");
      break;
    }
    int slot = list.count++;
    list.file[slot] = makeAbsolutePath(file, folder, true);
    getStringAttr(node, "name", list.name[slot]);
    // XML parsers turn a raw line break in an attribute into a space, hence the written-out form
    // converted here.
    if (getStringAttr(node, "info", list.info[slot])) list.info[slot] = withLineBreaks(list.info[slot]);
  }
  currentSolution->beginnerList = list;
  return true;
}

BuiltInPresetLists loadBuiltInPresetLists() {
  const std::string& data = userDataFolder();
  // An empty data folder stays empty, which keeps the file names relative instead of placing them
  // at the root.
  const std::string folder = data.empty() || data.back() == '/' ? data : data + "/";
  return {loadPresetsXml(folder + "Prog_General_Midi.xml"), loadPresetsXml(folder + "Prog_Dozidariv_Ozeri.xml")};
}

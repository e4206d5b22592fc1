/*
 * Describes one keyboard shortcut as an XML element and moves a whole ShortcutSet to and from a
 * list file of its own. Save and load share keyListElement in its `omitted` form, which in turn
 * uses keyElement for the entries.
 */
#include "documents/shortcut_elements.h"

#include "documents/atomic_save.h"
#include "documents/document_file.h"

const ElementDescription<ShortcutRecord>& keyElement() {
  // Binds WriteWhen::always once for the whole table; a value equal to its default is therefore
  // still written.
  auto integer = [](const char* name, int ShortcutRecord::*member, int defaultValue) {
    return Field<ShortcutRecord>::integer(name, member, defaultValue, WriteWhen::always);
  };
  static const ElementDescription<ShortcutRecord> description{
      .name = "key",
      .fields =
          {
              integer("pitch", &ShortcutRecord::pitch, -1),
              integer("velo", &ShortcutRecord::velo, 64),
              integer("shiftlockpitch", &ShortcutRecord::shiftlockpitch, SHIFT_LOCK_NONE),
              integer("shiftlockvelo", &ShortcutRecord::shiftlockvelo, SHIFT_LOCK_NONE),
              integer("key", &ShortcutRecord::key, -1),
              integer("modifier", &ShortcutRecord::modifier, -1),
          },
  };
  return description;
}

bool saveShortcutsXml(const std::string& path, const ShortcutSet& set) {
  // The list file has the solution's root: no `indice`, the encoding in
  // capitals.
  std::unique_ptr<wxXmlDocument> document = newDocumentXml(DocumentRoot::solution);
  ElementContext context{documentFolderOf(path)};
  // With an empty set this adds nothing, and the file is saved with a bare root.
  writeElement(document->GetRoot(), keyListElement<ShortcutSet>(EmptyKeyList::omitted), set, context);
  return saveDocumentFile(*document, path, false);
}

std::unique_ptr<ShortcutSet> loadShortcutsXml(const std::string& path, int veloamplifier, int veloduration) {
  if (path.empty()) return nullptr;
  std::unique_ptr<wxXmlDocument> document = readDocumentFile(path);
  if (!document) return nullptr;
  auto set = std::make_unique<ShortcutSet>();
  // Set before the read, so that values in the file replace them and missing ones leave them
  // standing.
  set->veloamplifier = veloamplifier;
  set->veloduration = veloduration;
  const auto& listElement = keyListElement<ShortcutSet>(EmptyKeyList::omitted);
  readElement(findChildElement(document->GetRoot(), listElement.name), listElement, *set,
              ElementContext{documentFolderOf(path)});
  // Ownership passes to the caller; no shared state has been touched.
  return set;
}

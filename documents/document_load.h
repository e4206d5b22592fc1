#pragma once
// What every document load shares: the file is parsed, its document element
// found, and a new record filled from it (a copy of the current one when the
// file overlays it) that replaces the current record only when the whole
// read succeeded. A damaged or hostile file therefore changes nothing.
// Opening and installing are apart so that a load can read and parse the
// file before it pauses the engine.

#include <wx/xml/xml.h>

#include <memory>
#include <string>

#include "engine/records/record_list.h"

struct OpenedDocument {
  std::unique_ptr<wxXmlDocument> xml;  // null when the file could not be read
  const wxXmlNode* element = nullptr;  // the document element, a child of the root
  bool overlay = false;                // the root's `include` is 1
  std::string folder;                  // documentFolder, for the stored paths
  bool noFile = false;                 // the path was empty: a default record
};

// Parses the file and finds the document element `elementName`; a file that
// cannot be read or lacks that element gives a null `xml`, logged as an
// error. An empty path opens nothing and says `noFile`.
OpenedDocument openDocumentFile(const std::string& path, const std::string& elementName);

// Whether a document kind honours the root's `include`.
enum class Overlay { never, allowed };

// Reads an opened document into a new record: for no file a default
// record; otherwise `read(element, record, documentFolder)` fills a default
// record, or with `include` 1 and Overlay::allowed a copy of `current`.
// Null when the file could not be read or `read` returned false. Touches no
// loaded record but `current`, which it only copies.
template <typename Record, typename Read>
std::unique_ptr<Record> readDocumentRecord(const OpenedDocument& opened, Overlay overlay, const Record* current,
                                           CloneFunction<Record> clone, Read&& read) {
  if (opened.noFile) return clone(nullptr);
  if (!opened.xml) return nullptr;
  std::unique_ptr<Record> fresh = clone(overlay == Overlay::allowed && opened.overlay ? current : nullptr);
  if (!read(*opened.element, *fresh, opened.folder)) return nullptr;
  return fresh;
}

// Installs an opened document in `record`, read as readDocumentRecord does
// over the record itself. False leaves `record` untouched.
template <typename Record, typename Read>
bool installDocumentRecord(const OpenedDocument& opened, Overlay overlay, std::unique_ptr<Record>& record,
                           CloneFunction<Record> clone, Read&& read) {
  std::unique_ptr<Record> fresh = readDocumentRecord(opened, overlay, record.get(), clone, read);
  if (!fresh) return false;
  record = std::move(fresh);
  return true;
}

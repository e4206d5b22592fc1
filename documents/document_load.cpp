/*
 * Opens a document file for loading: parses it, finds the wanted element under the root, and notes
 * the overlay flag and the folder for the read that follows.
 */
#include "documents/document_load.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cstdint>

#include "documents/document_file.h"
#include "documents/xml_attributes.h"

OpenedDocument openDocumentFile(const std::string& path, const std::string& elementName) {
  OpenedDocument opened;
  if (path.empty()) {
    opened.noFile = true;
    return opened;
  }
  std::unique_ptr<wxXmlDocument> xml = readDocumentFile(path);
  if (!xml) return opened;
  const wxXmlNode* root = xml->GetRoot();
  opened.element = findChildElement(root, elementName);
  if (!opened.element) {
    wxLogError(wxGetTranslation("Cannot read %s: it holds no %s document"), path, elementName);
    return opened;
  }
  std::uint8_t include = 0;
  getBoolAttr(root, "include", include);
  opened.overlay = include == 1;
  opened.folder = documentFolderOf(path);
  // Handed over last, so the early returns leave `xml` null; moving the pointer leaves the nodes
  // in place, and `element` stays valid.
  opened.xml = std::move(xml);
  return opened;
}

/*
 * Builds new document trees and parses stored ones: readDocumentFile takes the text from
 * readDocumentText, and parsedDocument lets it reach the toolkit's parser only after checkXmlText
 * accepts it.
 */
#include "documents/document_file.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <filesystem>

#include "documents/document_container.h"
#include "documents/xml_guard.h"

std::unique_ptr<wxXmlDocument> newDocumentXml(DocumentRoot kind) {
  auto document = std::make_unique<wxXmlDocument>();
  document->SetVersion("1.0");
  document->SetFileEncoding(kind == DocumentRoot::solution ? "UTF-8" : "utf-8");
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "sorvalinte");
  root->AddAttribute("version", "2");
  root->AddAttribute("release", "0");
  if (kind == DocumentRoot::settings) root->AddAttribute("indice", "20008");
  // The document owns the root from here on and frees it with itself.
  document->SetRoot(root);
  return document;
}

namespace {

std::unique_ptr<wxXmlDocument> parsedDocument(const std::string& path, const std::string& text) {
  std::string reason;
  if (!checkXmlText(text, reason)) {
    wxLogError(wxGetTranslation("Cannot read %s: %s"), path, reason);
    return nullptr;
  }
  wxMemoryInputStream input(text.data(), text.size());
  auto document = std::make_unique<wxXmlDocument>();
  if (!document->Load(input) || !document->GetRoot()) {
    wxLogError(wxGetTranslation("Cannot read %s: not an XML document"), path);
    return nullptr;
  }
  return document;
}

}  // namespace

std::unique_ptr<wxXmlDocument> readDocumentFile(const std::string& path) {
  std::string text;
  // readDocumentText has already logged why it failed, so null needs no further message.
  return readDocumentText(path, text) ? parsedDocument(path, text) : nullptr;
}

std::string documentFolderOf(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Normalised as text, with links left unresolved: when /work is current, docs/../a.xml gives
  // /work. If no absolute path can be had, the path is used as given, and a bare file name then
  // yields an empty folder.
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().parent_path().string();
}

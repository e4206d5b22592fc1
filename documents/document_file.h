#pragma once
// Document files as XML: the root element every document shares, and the
// parse of a file in either container into a toolkit XML document.

#include <wx/xml/xml.h>

#include <memory>
#include <string>

// The root `sorvalinte` with `version`, `release` and, for every document
// but the solution, `indice`; the solution also declares its encoding in
// capitals.
enum class DocumentRoot { settings, solution };
std::unique_ptr<wxXmlDocument> newDocumentXml(DocumentRoot kind);

// The parsed file (of an archive, the entry readDocumentText chooses), or
// null with the reason logged as an error: a missing, oversized, damaged or
// hostile file (see document_container.h and xml_guard.h) or one that is
// not XML.
std::unique_ptr<wxXmlDocument> readDocumentFile(const std::string& path);

// The folder of a document file as element readers and writers use it to
// resolve stored paths: the absolute path of its directory.
std::string documentFolderOf(const std::string& path);

#pragma once
// The container of a document file: a ZIP archive with one entry, or the XML
// text itself. Both sizes are bounded so that a hostile file (a huge file, a
// small archive that inflates without end) cannot exhaust the memory.

#include <cstddef>
#include <string>

inline constexpr std::size_t kMaxDocumentFileBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxDocumentTextBytes = std::size_t{64} << 20;

// True when the file opens and begins with 'P','K' or with 'P', a zero byte,
// 'K'; such a file is read as an archive.
bool isZipFile(const std::string& path);

// The XML text of the file: of an archive, the entry named after the file
// when there is one, else the last; or the file's whole content. The bounds
// hold for all the entries together. False, with the reason logged as an
// error, when the file is missing, too large, or an empty archive or one
// damaged anywhere; `text` is then unspecified.
bool readDocumentText(const std::string& path, std::string& text);

#pragma once
// The container of a document file: a ZIP archive with one entry, or the XML
// text itself. Both sizes are bounded so that a hostile file (a huge file, a
// small archive that inflates without end) cannot exhaust the memory.

#include <cstddef>
#include <string>
#include <vector>

inline constexpr std::size_t kMaxDocumentFileBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxDocumentTextBytes = std::size_t{64} << 20;

// True when the file opens and begins with 'P','K' or with 'P', a zero byte,
// 'K'; such a file is read as an archive.
bool isZipFile(const std::string& path);

// The XML text of the file: its first archive entry, or its whole content.
// False, with the reason logged as an error, when the file is missing, too
// large, or a damaged or empty archive; `text` is then unspecified.
bool readDocumentText(const std::string& path, std::string& text);

// The XML texts of every archive entry in order, or the file's whole content
// as the only one; the bounds hold for all of them together. False as above,
// and for a damaged entry anywhere.
bool readEveryDocumentText(const std::string& path, std::vector<std::string>& texts);

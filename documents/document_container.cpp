/*
 * Turns a document file into its XML text, whether stored bare or inside a ZIP archive.
 * readDocumentText reads the whole file into memory, tests its first bytes, and either hands the
 * content over as it is or unpacks every entry and picks one. The reading and unpacking stages log
 * their own reason before returning false, so the failure is simply passed on. isZipFile applies
 * the same test to the first four bytes alone.
 */
#include "documents/document_container.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

bool beginsLikeZip(std::string_view head) {
  if (head.size() >= 2 && head[0] == 'P' && head[1] == 'K') return true;
  return head.size() >= 3 && head[0] == 'P' && head[1] == '\0' && head[2] == 'K';
}

// An archive's end record lies in its last 22 bytes plus at most a 64 KiB
// comment; without it the archive was cut short or is no archive at all.
bool hasEndRecord(std::string_view bytes) {
  constexpr std::size_t endRecordSize = 22;
  if (bytes.size() < endRecordSize) return false;
  std::size_t lowest = bytes.size() > endRecordSize + 0xFFFF ? bytes.size() - endRecordSize - 0xFFFF : 0;
  // Searches backwards from the last place a record fits; the test compares before it steps down,
  // so the body also sees `lowest`, even when that is 0. A 100-byte file is tried at 78 down to 0,
  // a 70000-byte one at 69978 down to 4443.
  for (std::size_t at = bytes.size() - endRecordSize + 1; at-- > lowest;)
    if (bytes.compare(at, 4, std::string_view("PK\x05\x06", 4)) == 0) return true;
  return false;
}

bool readFileBytes(const std::string& path, std::string& bytes) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    wxLogError(wxGetTranslation("Cannot read %s: %s"), path, error.message());
    return false;
  }
  // Checked before the resize below, so an oversized file never costs its size in memory.
  if (size > kMaxDocumentFileBytes) {
    wxLogError(wxGetTranslation("Cannot read %s: the file is larger than %zu bytes"), path, kMaxDocumentFileBytes);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  bytes.resize(size);
  // A file that shrank since its size was taken fails the read; one that grew still has a byte to
  // peek at.
  if (!file.read(bytes.data(), static_cast<std::streamsize>(size)) || file.peek() != std::char_traits<char>::eof()) {
    wxLogError(wxGetTranslation("Cannot read %s: the file changed or could not be read"), path);
    return false;
  }
  return true;
}

// The names and texts of every entry of the archive, in order; the bound
// holds for all of them together.
bool unpackEntries(const std::string& path, const std::string& archive, std::vector<std::string>& names,
                   std::vector<std::string>& texts) {
  if (!hasEndRecord(archive)) {
    wxLogError(wxGetTranslation("Cannot read %s: the archive is damaged (no central directory)"), path);
    return false;
  }
  wxMemoryInputStream input(archive.data(), archive.size());
  wxZipInputStream zip(input);
  names.clear();
  texts.clear();
  std::size_t total = 0;
  auto refuse = [&](const wxString& reason) {
    wxLogError(wxGetTranslation("Cannot read %s: %s"), path, reason);
    return false;
  };
  const wxString tooLarge = wxString::Format("the document inflates beyond %zu bytes", kMaxDocumentTextBytes);
  while (true) {
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    if (!entry && texts.empty()) return refuse("the archive holds no document");
    // Past the last entry the archive ends cleanly.
    if (!entry) return zip.GetLastError() == wxSTREAM_EOF || refuse("the archive is damaged");
    // `total` is within the bound here, so the subtraction cannot wrap: after 40 MiB of text, an
    // entry declaring more than 24 MiB is refused before it is inflated.
    if (entry->GetSize() > static_cast<wxFileOffset>(kMaxDocumentTextBytes - total)) return refuse(tooLarge);
    names.push_back(entry->GetName(wxPATH_UNIX).utf8_string());
    std::string& text = texts.emplace_back();
    char buffer[65536];
    // The sizes in the archive may lie: count what really comes out.
    while (zip.IsOk()) {
      zip.Read(buffer, sizeof buffer);
      text.append(buffer, zip.LastRead());
      total += zip.LastRead();
      if (total > kMaxDocumentTextBytes) return refuse(tooLarge);
    }
    if (zip.GetLastError() != wxSTREAM_EOF) return refuse("the archive is damaged");
  }
}

}  // namespace

bool isZipFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char head[4];
  // A file that does not open leaves a count of 0, and an empty head is no archive.
  file.read(head, sizeof head);
  return beginsLikeZip(std::string_view(head, static_cast<std::size_t>(file.gcount())));
}

bool readDocumentText(const std::string& path, std::string& text) {
  std::string bytes;
  if (!readFileBytes(path, bytes)) return false;
  if (!beginsLikeZip(std::string_view(bytes).substr(0, 4))) {
    text = std::move(bytes);
    return true;
  }
  std::vector<std::string> names, texts;
  if (!unpackEntries(path, bytes, names, texts)) return false;
  const std::string fileName = std::filesystem::path(path).filename().string();
  // unpackEntries refuses an archive without entries, so this cannot wrap. The last entry stands
  // unless a name matches; of equal names the first wins.
  std::size_t chosen = texts.size() - 1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == fileName) {
      chosen = i;
      break;
    }
  text = std::move(texts[chosen]);
  return true;
}

#include "documents/atomic_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

std::optional<SaveStep> failingStep;

// Runs one step unless a test chose to make it fail; errno tells why it failed.
template <typename Step>
bool run(SaveStep step, Step&& perform) {
  if (failingStep != step) return perform();
  errno = EIO;
  return false;
}

bool refuse(const std::string& path, const char* what) {
  wxLogError(wxGetTranslation("Cannot save %s: %s failed (%s)"), path, what, std::strerror(errno));
  return false;
}

// Collects what is written in a string, which grows in ever larger steps:
// the toolkit's memory stream grows by each write, which costs the square of
// the size of a large document.
class StringOutputStream final : public wxOutputStream {
 public:
  explicit StringOutputStream(std::string& out) : out_(out) {}
  wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(out_.size()); }

 protected:
  size_t OnSysWrite(const void* buffer, size_t size) override {
    out_.append(static_cast<const char*>(buffer), size);
    return size;
  }

 private:
  std::string& out_;
};

bool documentBytes(const wxXmlDocument& document, const std::string& path, bool plainXml, std::string& bytes) {
  std::string textBytes;
  StringOutputStream xml(plainXml ? bytes : textBytes);
  std::string& text = plainXml ? bytes : textBytes;
  errno = EIO;
  if (!run(SaveStep::xmlText, [&] { return document.Save(xml, 1) && xml.IsOk(); }))
    return refuse(path, "writing the XML text");
  if (plainXml) return true;
  StringOutputStream archive(bytes);
  {
    wxZipOutputStream zip(archive);
    wxString name = wxString::FromUTF8(std::filesystem::path(path).filename().string());
    if (!run(SaveStep::zipEntry, [&] {
          // The archive owns the entry from here on.
          return zip.PutNextEntry(new wxZipEntry(name, wxDateTime::Now())) &&
                 zip.Write(text.data(), text.size()).IsOk() && zip.CloseEntry();
        }))
      return refuse(path, "writing the archive entry");
    if (!run(SaveStep::zipArchive, [&] { return zip.Close() && archive.IsOk(); }))
      return refuse(path, "closing the archive");
  }
  return true;
}

// The name of a temporary file of the target but for its number.
std::string temporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".tmp"; }

// A new file beside the target, with the target's owner (where the process
// may give it away) and permissions when it exists.
int createTemporary(const std::string& target, std::string& name) {
  std::filesystem::path path(target);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = (path.parent_path() / (temporaryPrefix(path) + std::to_string(random()))).string();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      struct stat existing;
      if (::stat(target.c_str(), &existing) == 0) {
        // Before the mode: a change of owner clears the set-id bits.
        [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
        ::fchmod(fd, existing.st_mode & 07777);
      }
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A plain write would open the existing target and be refused: true, with
// errno set, when the process may not write it or when nobody may (the
// superuser may write any file, but one without any write permission was
// made read-only on purpose).
bool isReadOnly(const std::string& target) {
  struct stat existing;
  if (::stat(target.c_str(), &existing) != 0) return false;
  if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    return true;
  }
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

// The name of the file a temporary file was written for, or none for a
// name that is not a temporary's.
std::optional<std::string> savedFileOf(const std::string& name) {
  const std::size_t marker = name.rfind(".tmp");
  if (!name.starts_with('.') || marker == std::string::npos || marker < 2 || marker + 4 == name.size() ||
      name.find_first_not_of("0123456789", marker + 4) != std::string::npos)
    return std::nullopt;
  return name.substr(1, marker - 1);
}

// Removes the temporary files of `folder` whose saved file `matches`.
template <typename Matches>
void removeTemporaries(const std::filesystem::path& folder, Matches&& matches) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::optional<std::string> saved = savedFileOf(entries->path().filename().string());
    std::error_code ignored;
    if (saved && matches(*saved) && entries->symlink_status(ignored).type() == fs::file_type::regular)
      fs::remove(entries->path(), ignored);
  }
}

// Removes what saves of the target killed before their rename left behind.
void removeLeftTemporaries(const std::string& target) {
  const std::filesystem::path path(target);
  const std::string file = path.filename().string();
  removeTemporaries(path.parent_path(), [&](const std::string& saved) { return saved == file; });
}

bool syncFolder(const std::string& target) {
  std::string folder = std::filesystem::path(target).parent_path().string();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

void failSaveStepForTesting(std::optional<SaveStep> step) { failingStep = step; }

void removeLeftTemporariesIn(const std::string& folder) {
  if (!folder.empty()) removeTemporaries(folder, [](const std::string&) { return true; });
}

bool saveDocumentFile(const wxXmlDocument& document, const std::string& path, bool plainXml) {
  std::string bytes;
  return documentBytes(document, path, plainXml, bytes) && saveFileContents(bytes, path);
}

bool saveFileContents(const std::string& bytes, const std::string& path) {
  // Through a link, the file it points to is the one replaced.
  std::error_code error;
  std::string target =
      std::filesystem::is_symlink(path, error) ? std::filesystem::canonical(path, error).string() : path;
  if (error) target = path;

  if (isReadOnly(target)) return refuse(path, "opening the file for writing");
  removeLeftTemporaries(target);

  std::string temporary;
  int fd = -1;
  if (!run(SaveStep::createTemporary, [&] { return (fd = createTemporary(target, temporary)) >= 0; }))
    return refuse(path, "creating a temporary file");
  const char* what = nullptr;
  if (!run(SaveStep::write, [&] { return writeAll(fd, bytes); }))
    what = "writing";
  else if (!run(SaveStep::sync, [&] { return ::fsync(fd) == 0; }))
    what = "writing to disk";
  int reason = errno;
  bool closed = ::close(fd) == 0;
  if (what)
    errno = reason;
  else if (!run(SaveStep::close, [&] { return closed; }))
    what = "closing the file";
  else if (!run(SaveStep::rename, [&] { return ::rename(temporary.c_str(), target.c_str()) == 0; }))
    what = "replacing the file";
  if (what) {
    reason = errno;
    ::unlink(temporary.c_str());
    errno = reason;
    return refuse(path, what);
  }
  if (!run(SaveStep::syncFolder, [&] { return syncFolder(target); })) return refuse(path, "writing the folder to disk");
  return true;
}

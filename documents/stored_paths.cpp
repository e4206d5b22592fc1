/*
 * Converts file paths between the full form used in memory and the form stored in a document.
 * Reading goes through readPathField and makeAbsolutePath, writing through storedPathText and
 * makeStoredPath; PathField carries an unresolved text from one to the other.
 */
#include "documents/stored_paths.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/solution.h"

namespace fs = std::filesystem;

namespace {

bool hasDriveLetter(const std::string& path) {
  // The cast matters: isalpha is undefined for negative values, which a plain char may hold.
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool isAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || hasDriveLetter(path);
}

}  // namespace

std::string makeStoredPath(const std::string& path, const std::string& documentFolder, bool relative) {
  if (!relative || !isAbsolute(path) || hasDriveLetter(path) || documentFolder.empty()) return path;
  fs::path file = fs::path(path).lexically_normal();
  fs::path inside = file.lexically_relative(fs::path(documentFolder).lexically_normal());
  // With folder /songs, /songs/set/a.tvp becomes set/a.tvp, while /other/a.tvp would start with
  // ".." and stays as it is. The empty test must come first, as the next one reads the first
  // component.
  if (inside.empty() || *inside.begin() == "..") return path;
  return inside.string();
}

std::string makeStoredPath(const std::string& path, const std::string& documentFolder) {
  bool relative = !currentSolution || !currentSolution->user || currentSolution->user->relativepath;
  return makeStoredPath(path, documentFolder, relative);
}

std::string makeAbsolutePath(const std::string& stored, const std::string& documentFolder, bool mustExist) {
  if (stored.empty()) return "";
  // Another system's drive cannot be reached from here.
  if (hasDriveLetter(stored)) return mustExist ? "" : stored;
  std::string portable = stored;
  // Done before the path is parsed, since a backslash separates nothing outside Windows. In
  // /songs, `.\default.tvp` becomes /songs/default.tvp.
  std::replace(portable.begin(), portable.end(), '\\', '/');
  fs::path full(portable);
  if (full.is_relative()) {
    if (documentFolder.empty()) return "";
    full = fs::path(documentFolder) / full;
  }
  full = full.lexically_normal();
  std::error_code error;
  // The overload with an error code does not throw; a check that fails counts as a missing file.
  if (mustExist && !fs::exists(full, error)) return "";
  return full.string();
}

void readPathField(PathField& field, const std::string& stored, const std::string& documentFolder, bool mustExist) {
  field.path = makeAbsolutePath(stored, documentFolder, mustExist);
  // Drops a text left from an earlier read.
  field.unresolved.clear();
  if (!field.path.empty() || stored.empty()) return;
  field.unresolved = stored;
  wxLogWarning(wxGetTranslation("File %s not found; it is kept in the document as written"), stored);
}

std::string storedPathText(const PathField& field, const std::string& documentFolder) {
  return field.path.empty() ? field.unresolved : makeStoredPath(field.path, documentFolder);
}

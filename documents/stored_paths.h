#pragma once
// File paths inside documents. Documents may come from another system:
// stored paths may use backslashes and drive letters, and name files that
// are not here.

#include <string>

// The form in which `path` is written: relative to `documentFolder` when
// `relative` is on and the file lies under that folder, otherwise unchanged.
std::string makeStoredPath(const std::string& path, const std::string& documentFolder, bool relative);
// The same, with `relative` taken from the loaded user document's
// `relativepath` (on when none is loaded).
std::string makeStoredPath(const std::string& path, const std::string& documentFolder);

// The full path that a stored path stands for: a relative one (with either
// separator) resolved against `documentFolder`. Empty when `stored` is
// empty, or with `mustExist` when no file exists there or the path names
// another system's drive; without `mustExist` such a path is kept as written.
std::string makeAbsolutePath(const std::string& stored, const std::string& documentFolder, bool mustExist);

// A path field of a record together with the text a document stored for it.
// When a must-exist path cannot be resolved here, `path` stays empty as the
// engine expects, but `unresolved` keeps the stored text so that a save
// writes it back unchanged for as long as nobody sets `path`: a document
// opened on another machine then loses none of its files.
struct PathField {
  std::string path;        // the full path the engine uses, or empty
  std::string unresolved;  // the stored text while `path` could not be resolved
};

// Whether a path field names a file, here or only in the document's text.
inline bool hasFile(const std::string& path, const std::string& unresolved) {
  return !path.empty() || !unresolved.empty();
}

// Sets the field from a stored text; an unresolvable must-exist path logs one
// warning naming it and is kept in `unresolved`.
void readPathField(PathField& field, const std::string& stored, const std::string& documentFolder, bool mustExist);
// The text to write for the field: the stored form of `path`, or the kept
// text while `path` is empty.
std::string storedPathText(const PathField& field, const std::string& documentFolder);

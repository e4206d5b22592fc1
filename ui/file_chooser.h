#pragma once
// Choosing a file to open or to save, behind an interface the tests fill.

#include <wx/string.h>
#include <wx/window.h>

#include <memory>

struct FileChoice {
  wxString title;
  wxString wildcard;  // the toolkit's "text|patterns" form
  wxString folder;
  wxString name;
  bool save = false;  // a save asks before replacing a file
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // False when the user cancels; `path` is then left alone.
  virtual bool choose(wxWindow* parent, const FileChoice& choice, wxString& path) = 0;
};

FileChooser& fileChooser();
// The toolkit's file dialog unless a test installs its own; null restores it.
void installFileChooser(std::unique_ptr<FileChooser> chooser);

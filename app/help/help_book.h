#pragma once
// The program's help: one HTML help book per language folder, base name
// "help", shown by the toolkit's help viewer.

#include <wx/html/helpctrl.h>
#include <wx/string.h>
#include <wx/window.h>

#include <memory>

// The folder of a language's own files (the help book) in the program folder.
wxString languageFolder(const wxString& programFolder, int toolkitLanguage);

class HelpBook {
 public:
  explicit HelpBook(wxWindow* parent);
  ~HelpBook();
  // Opens the book of `folder` when it is there: a missing one is reported
  // only when help is asked for.
  void open(const wxString& folder);
  // Shows the contents of the book of `folder`, opened first when it is not
  // the one open; false, reported by the viewer, when it cannot be read.
  bool showContents(const wxString& folder);
  // The viewer, none before a book is opened.
  wxHtmlHelpController* viewer() const { return viewer_.get(); }

 private:
  bool load(const wxString& folder);
  wxWindow* parent_;
  std::unique_ptr<wxHtmlHelpController> viewer_;
  wxString folder_;  // of the book the viewer holds
};

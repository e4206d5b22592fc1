#include "app/help/help_book.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>
#include <wx/intl.h>
#include <wx/log.h>

wxString languageFolder(const wxString& programFolder, int toolkitLanguage) {
  return wxFileName(programFolder, toolkitLanguage == wxLANGUAGE_FRENCH ? "fr" : "en").GetFullPath();
}

HelpBook::HelpBook(wxWindow* parent) : parent_(parent) {
  // A book is a ZIP archive that the viewer reads through the file system.
  static const bool zipReadable = [] {
    wxFileSystem::AddHandler(new wxZipFSHandler);
    return true;
  }();
  (void)zipReadable;
}

HelpBook::~HelpBook() = default;

void HelpBook::open(const wxString& folder) {
  if (wxFileName(folder, "help.htb").FileExists()) load(folder);
}

bool HelpBook::showContents(const wxString& folder) {
  if ((!viewer_ || folder != folder_) && !load(folder)) return false;
  return viewer_->DisplayContents();
}

bool HelpBook::load(const wxString& folder) {
  // A new viewer for a new book: the viewer keeps every book it was given.
  viewer_ = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, parent_);
  folder_ = folder;
  if (viewer_->Initialize(wxFileName(folder, "help").GetFullPath())) return true;
  // The viewer says nothing of a book it cannot find.
  wxLogError(wxGetTranslation("Cannot open help book %s"), wxFileName(folder, "help.htb").GetFullPath());
  viewer_.reset();
  folder_.clear();
  return false;
}

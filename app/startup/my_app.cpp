#include "app/startup/my_app.h"

#include <wx/filefn.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/translation.h>

#include <clocale>

#include "app/shell/main_frame.h"
#include "app/shell/error_box_log.h"
#include "app/startup/startup_sequence.h"
#include "panel/settings_panel.h"

MyApp::MyApp() {
  SetAppName("Sorvalinte");
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programFolder() + "/locale");
}

bool MyApp::OnInit() {
  // The toolkit may have taken the system's locale; the documents read and
  // write numbers in the C form whatever the language.
  std::setlocale(LC_NUMERIC, "C");
  delete wxLog::SetActiveTarget(new ErrorBoxLog);
  registerImageHandlers();
  // The toolkit needs to be started for this, and it must come before the
  // first window makes its fonts.
  loadMusicFont();
  installSettingsPanelPages();
  auto* frame = new tavuDurmelin(wxGetTranslation("Sorvalinte"));
  startUp(*frame);
  frame->Show();
  return true;
}

void MyApp::registerImageHandlers() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
}

bool MyApp::loadMusicFont(const wxString& file) {
  if (!wxFileExists(file)) return false;
  return wxFont::AddPrivateFont(file);
}

#include "app/my_app.h"

#include <wx/filefn.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include <clocale>

#include "app/error_box_log.h"
#include "app/main_frame.h"
#include "panel/settings_panel.h"

MyApp::MyApp() {
  SetAppName("Sorvalinte");
  wxFileTranslationsLoader::AddCatalogLookupPathPrefix(programFolder() + "/locale");
}

wxString MyApp::programFolder() { return SORV_PROGRAM_FOLDER; }

bool MyApp::OnInit() {
  // The toolkit may have taken the system's locale; the documents read and
  // write numbers in the C form whatever the language.
  std::setlocale(LC_NUMERIC, "C");
  delete wxLog::SetActiveTarget(new ErrorBoxLog);
  language_ = -1;
  registerImageHandlers();
  // The toolkit needs to be started for this, and it must come before the
  // first window makes its fonts.
  loadMusicFont();
  installSettingsPanelPages();
  auto* frame = new tavuDurmelin(wxGetTranslation("Sorvalinte"));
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

int MyApp::getLanguage() const { return language_ >= 0 ? language_ : wxUILocale::GetSystemLanguage(); }

bool MyApp::setLanguage(int language) {
  auto* translations = new wxTranslations;
  translations->SetLanguage(static_cast<wxLanguage>(language));
  // The toolkit's own texts: stock buttons, the wizard's navigation.
  translations->AddStdCatalog();
  // The message ids are the French texts written without accents: the
  // French catalogue shows them as they are spelt.
  const bool found = translations->AddCatalog("sorvalinte", wxLANGUAGE_FRENCH);
  wxTranslations::Set(translations);  // frees the previous one
  language_ = language;
  return found;
}

namespace {
MyApp& application() { return static_cast<MyApp&>(*wxTheApp); }
}  // namespace

bool setLanguage(int language) { return application().setLanguage(language); }

int getAppLanguage() {
  // Without the program's application object (a test of the pages alone)
  // the texts are in the system's language.
  // The instance, not wxTheApp, which is cast to a window application.
  const auto* app = dynamic_cast<const MyApp*>(wxAppConsole::GetInstance());
  return app ? app->getLanguage() : wxUILocale::GetSystemLanguage();
}

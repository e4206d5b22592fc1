/*
 * Opens the wxWidgets configuration store and moves the program's settings in and out of it:
 * language, audio driver and delay, window rectangles and allowed plug-ins. The settings functions
 * take the store from their caller and agree with each other only through key names, so a key
 * renamed in a writer must be renamed in its reader too. Readers fill in defaults for missing
 * keys, and some also report whether the values were really stored.
 */
#include "app/config_store.h"

#include <wx/choicdlg.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/uilocale.h>

#include "app/languages.h"
#include "app/my_app.h"

std::unique_ptr<wxConfigBase> createConfigStore() {
  // The classic layout's file would take the name of the data folder.
  wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
  // A new account may have no configuration folder yet, and the store
  // would then write nothing.
  const wxFileName file = wxFileConfig::GetLocalFileName("Sorvalinte");
  // 0700 keeps the folder to its user, and wxPATH_MKDIR_FULL also makes the parents that are
  // missing.
  if (!file.DirExists()) wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
  auto config = std::make_unique<wxFileConfig>("Sorvalinte", "Settings", wxEmptyString, wxEmptyString,
                                               wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
  // File names are kept as they are, "$" and all.
  config->SetExpandEnvVars(false);
  return config;
}

namespace {
int askLanguage() {
  const wxString choices[] = {wxGetTranslation("English"), wxGetTranslation("Francais")};
  const int answer = wxGetSingleChoiceIndex(wxGetTranslation("Choisir une langue"), wxGetTranslation("Language"),
                                            WXSIZEOF(choices), choices, nullptr, -1, -1, true, 200, 150);
  // A cancelled box answers -1, which gives English like answer 0.
  return answer == 1 ? kStoredFrench : kStoredEnglish;
}
}  // namespace

// A nonzero `language` overrides the store. With 0 the stored value is tried first, then the
// system's language, and the user is asked only when that gives 0 too. Writing the result back
// spares the next start the question.
int chooseLanguage(wxConfigBase& config, int language) {
  if (language == 0) {
    long stored = 0;
    if (config.Read("gui/language", &stored)) {
      language = static_cast<int>(stored);
    } else {
      language = storedLanguageOfSystem(wxUILocale::GetLanguageCanonicalName(wxUILocale::GetSystemLanguage()));
      if (language == 0) language = askLanguage();
    }
  }
  language = normaliseStoredLanguage(language);
  config.Write("gui/language", language);
  setLanguage(toolkitLanguage(language));
  return language;
}

// The defaults -1 and 45 are filled in even when the answer is false, which one missing key is
// enough to cause.
bool readAudioDriverSettings(const wxConfigBase& config, int& driver, int& delay) {
  driver = config.ReadLong("default/audiodriver", -1);
  delay = config.ReadLong("default/audiodelay", 45);
  return config.Exists("default/audiodriver") && config.Exists("default/audiodelay");
}

void writeAudioDriverSettings(wxConfigBase& config, int driver, int delay) {
  config.Write("default/audiodriver", driver);
  config.Write("default/audiodelay", delay);
}

void writeWindowRect(wxConfigBase& config, const wxString& name, const wxRect& rect, bool withSize) {
  config.Write("view/x" + name, rect.x);
  config.Write("view/y" + name, rect.y);
  if (!withSize) return;
  config.Write("view/w" + name, rect.width);
  config.Write("view/h" + name, rect.height);
}

// Missing numbers become -1. Only the height decides the answer, so a position saved without a
// size is read into x and y and still answers false.
bool readWindowRect(wxConfigBase& config, const wxString& name, wxRect& rect) {
  rect.x = config.ReadLong("view/x" + name, -1);
  rect.y = config.ReadLong("view/y" + name, -1);
  rect.width = config.ReadLong("view/w" + name, -1);
  long height;
  const bool stored = config.Read("view/h" + name, &height, -1);
  rect.height = height;
  return stored;
}

std::vector<std::string> readAllowedPlugins(wxConfigBase& config) {
  std::vector<std::string> files;
  wxString file;
  // The first missing number ends the list: with allowed0, allowed1 and allowed3 stored, two files
  // come back.
  for (int i = 0; config.Read(wxString::Format("plugins/allowed%d", i), &file); ++i)
    files.push_back(file.utf8_string());
  return files;
}

void writeAllowedPlugins(wxConfigBase& config, const std::vector<std::string>& files) {
  // Without this a shorter list would leave old entries behind: going from three files to one,
  // allowed1 and allowed2 would be read back.
  config.DeleteGroup("plugins");
  for (std::size_t i = 0; i < files.size(); ++i)
    config.Write(wxString::Format("plugins/allowed%zu", i), wxString::FromUTF8(files[i]));
}

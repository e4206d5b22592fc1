#include "ui/config_store.h"

#include <wx/choicdlg.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/uilocale.h>

#include <filesystem>
#include <system_error>

#include "documents/atomic_save.h"
#include "ui/languages.h"

namespace {
// A real configuration holds a few kilobytes; one of many megabytes would
// take the toolkit long seconds and gigabytes to read at every start.
constexpr std::uintmax_t kMaxConfigurationBytes = std::uintmax_t{1} << 20;

// Saved as the documents are: a kill during a save leaves the old file or
// the new one, never none (the toolkit's own save removes the old file
// before it renames the new one in, and syncs nothing).
class ConfigFile final : public wxFileConfig {
 public:
  explicit ConfigFile(const wxString& path)
      : wxFileConfig("Sorvalinte", "Settings", path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE),
        path_(path.utf8_string()),
        saved_(contents()) {}
  // The toolkit's destructor would save with its own save.
  ~ConfigFile() override { Flush(); }

  bool Flush(bool = false) override {
    const std::string now = contents();
    if (now == saved_) return true;
    if (!saveFileContents(now, path_)) return false;
    saved_ = now;
    return true;
  }

 private:
  // Taking the text also marks the store clean for the toolkit's save.
  std::string contents() {
    wxMemoryOutputStream out;
    Save(out);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
  }

  std::string path_;
  std::string saved_;  // what the file holds
};

// Sees whether anything complains while it lives, and lets nothing through.
class ComplaintFlag final : public wxLog {
 public:
  ComplaintFlag() : previous_(wxLog::SetActiveTarget(this)) {}
  ~ComplaintFlag() override { wxLog::SetActiveTarget(previous_); }
  bool raised() const { return raised_; }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
    if (level <= wxLOG_Warning) raised_ = true;
  }

 private:
  wxLog* previous_;
  bool raised_ = false;
};

// A file the toolkit reads with complaints would be written back as it is,
// and complain again at every start.
bool isUsableConfiguration(const wxString& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path.utf8_string(), error);
  if (error) return true;  // none yet
  if (size > kMaxConfigurationBytes) return false;
  ComplaintFlag complaints;
  wxFileConfig trial(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  trial.DisableAutoSave();
  return !complaints.raised();
}

// Renames the file to the first free "<name>.damaged[-n]"; the new name, or
// nothing when it cannot be renamed.
wxString setAsideConfiguration(const wxString& path) {
  namespace fs = std::filesystem;
  for (int n = 1; n <= 100; ++n) {
    const wxString aside = path + ".damaged" + (n == 1 ? wxString() : wxString::Format("-%d", n));
    std::error_code error;
    if (fs::exists(fs::symlink_status(aside.utf8_string(), error))) continue;
    fs::rename(path.utf8_string(), aside.utf8_string(), error);
    return error ? wxString() : aside;
  }
  return wxString();
}
}  // namespace

std::unique_ptr<wxConfigBase> createConfigStore(wxString& setAside) {
  // The classic layout's file would take the name of the data folder.
  wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
  // A new account may have no configuration folder yet, and the store
  // would then write nothing.
  const wxFileName file = wxFileConfig::GetLocalFileName("Sorvalinte");
  if (!file.DirExists()) wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
  setAside.clear();
  if (!isUsableConfiguration(file.GetFullPath())) setAside = setAsideConfiguration(file.GetFullPath());
  auto config = std::make_unique<ConfigFile>(file.GetFullPath());
  // File names are kept as they are, "$" and all.
  config->SetExpandEnvVars(false);
  return config;
}

void reportSetAsideConfiguration(const wxString& setAside) {
  wxLogWarning(wxGetTranslation("Le fichier de configuration etait endommage ou trop grand : il est garde sous %s, "
                                "et le programme repart des reglages par defaut"),
               setAside);
}

namespace {
int askLanguage() {
  const wxString choices[] = {wxGetTranslation("English"), wxGetTranslation("Francais")};
  const int answer = wxGetSingleChoiceIndex(wxGetTranslation("Choisir une langue"), wxGetTranslation("Language"),
                                            WXSIZEOF(choices), choices, nullptr, -1, -1, true, 200, 150);
  return answer == 1 ? kStoredFrench : kStoredEnglish;
}
}  // namespace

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
  for (int i = 0; config.Read(wxString::Format("plugins/allowed%d", i), &file); ++i)
    files.push_back(file.utf8_string());
  return files;
}

void writeAllowedPlugins(wxConfigBase& config, const std::vector<std::string>& files) {
  config.DeleteGroup("plugins");
  for (std::size_t i = 0; i < files.size(); ++i)
    config.Write(wxString::Format("plugins/allowed%zu", i), wxString::FromUTF8(files[i]));
}

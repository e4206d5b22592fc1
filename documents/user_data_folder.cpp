#include "documents/user_data_folder.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

bool fillUserDataFolder(const std::string& folder, const std::string& resources) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    wxLogError(wxGetTranslation("User data folder %s cannot be made: %s"), folder, error.message());
    return false;
  }
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(resources, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (error) {
    wxLogError(wxGetTranslation("Resources %s cannot be read: %s"), resources, error.message());
    return false;
  }
  // What the user has is kept; a file missing there (a picture, a list)
  // would otherwise stop a window at every start.
  for (const fs::path& file : files) {
    fs::copy_file(file, fs::path(folder) / file.filename(), fs::copy_options::skip_existing, error);
    if (error) {
      wxLogError(wxGetTranslation("%s cannot be copied into %s: %s"), file.string(), folder, error.message());
      return false;
    }
  }
  return true;
}

/*
 * Hands out one shared chooser, made at first use as the toolkit's dialog and replaceable by
 * another at run time.
 */
#include "ui/file_chooser.h"

#include <wx/filedlg.h>

namespace {
class DialogFileChooser : public FileChooser {
 public:
  bool choose(wxWindow* parent, const FileChoice& choice, wxString& path) override {
    const long style = choice.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, choice.title, choice.folder, choice.name, choice.wildcard, style, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath();
    return true;
  }
};

// A static inside the function is ready whenever the first caller comes, whatever the order of
// start-up.
std::unique_ptr<FileChooser>& installed() {
  static std::unique_ptr<FileChooser> chooser = std::make_unique<DialogFileChooser>();
  return chooser;
}
}  // namespace

FileChooser& fileChooser() { return *installed(); }

// The previous chooser is destroyed here, so no reference from fileChooser() may be kept across
// this call.
void installFileChooser(std::unique_ptr<FileChooser> chooser) {
  installed() = chooser ? std::move(chooser) : std::make_unique<DialogFileChooser>();
}

#include "app/help/browser.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/help/web_site.h"
#include "ui/translate.h"

namespace {
class DefaultBrowser : public Browser {
 public:
  bool open(const wxString& address) override {
    wxLogNull quiet;  // the caller's message box is the only report
    return wxLaunchDefaultBrowser(address);
  }
};

std::unique_ptr<Browser>& installed() {
  static std::unique_ptr<Browser> current = std::make_unique<DefaultBrowser>();
  return current;
}
}  // namespace

Browser& browser() { return *installed(); }

void installBrowser(std::unique_ptr<Browser> replacement) {
  installed() = replacement ? std::move(replacement) : std::make_unique<DefaultBrowser>();
}

void openWebPage(wxWindow* parent, const wxString& path) {
  if (browser().open(webPageAddress(path))) return;
  wxMessageBox(tr("Impossibilite d'ouvrir ") + webSiteAddress(), tr("Site Internet"), wxOK | wxICON_INFORMATION,
               parent);
}

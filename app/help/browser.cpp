/*
 * Sends web pages to one replaceable Browser, kept in a function-local static and built on first
 * use, and reports a page that could not be shown in a message box.
 */
#include "app/help/browser.h"

#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include "app/help/desktop_opener.h"
#include "app/help/web_site.h"
#include "ui/translate.h"

namespace {
class DefaultBrowser : public Browser {
 public:
  void open(const wxString& address, std::function<void()> failed) override {
    openOnDesktop(address, std::move(failed));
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
  // The failure may come after the window has gone.
  browser().open(webPageAddress(path), [parent = wxWeakRef<wxWindow>(parent), site = webSiteAddress()] {
    // The weak reference reads as null once the window is destroyed, so the box then opens without
    // that parent.
    wxMessageBox(tr("Impossibilite d'ouvrir ") + site, tr("Site Internet"), wxOK | wxICON_INFORMATION, parent);
  });
}

#pragma once
// The default browser, behind an interface the tests fill.

#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <memory>

class Browser {
 public:
  virtual ~Browser() = default;
  // Shows the address; `failed` runs on the GUI thread, at once or later,
  // when no browser could show it.
  virtual void open(const wxString& address, std::function<void()> failed) = 0;
};

Browser& browser();
// The desktop's default browser unless a test installs its own; null
// restores it.
void installBrowser(std::unique_ptr<Browser> replacement);

// Opens a page of the web site in the browser; when none shows it, a
// message box says so with the site's address.
void openWebPage(wxWindow* parent, const wxString& path);

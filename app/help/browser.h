#pragma once
// The default browser, behind an interface the tests fill.

#include <wx/string.h>
#include <wx/window.h>

#include <memory>

class Browser {
 public:
  virtual ~Browser() = default;
  // False when no browser could be started.
  virtual bool open(const wxString& address) = 0;
};

Browser& browser();
// The desktop's default browser unless a test installs its own; null
// restores it.
void installBrowser(std::unique_ptr<Browser> replacement);

// Opens a page of the web site in the browser; when none starts, a message
// box says so with the site's address.
void openWebPage(wxWindow* parent, const wxString& path);

#pragma once
// The product's web site, a setting of the build: its pages are paths on it.

#include <wx/string.h>

// The site's address, ending with '/'.
wxString webSiteAddress();
// A page of the site; the empty path is the home page.
wxString webPageAddress(const wxString& path);
// True when the build names no real site: its host is under the reserved
// ".example" domain, where no site can be.
bool webSiteIsPlaceholder();
// Points the site elsewhere (a test's own server); empty restores the
// build's address.
void overrideWebSiteAddress(const wxString& address);

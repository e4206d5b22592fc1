#pragma once
// The product's web site, a setting of the build: its pages are paths on it.

#include <wx/string.h>

// The site's address, ending with '/'.
wxString webSiteAddress();
// A page of the site; the empty path is the home page.
wxString webPageAddress(const wxString& path);
// Points the site elsewhere (a test's own server); empty restores the
// build's address.
void overrideWebSiteAddress(const wxString& address);

/*
 * Builds page addresses from the build's site or, once one is set, from an override kept in a
 * static string.
 */
#include "app/help/web_site.h"

#include <wx/uri.h>

namespace {
wxString& overridden() {
  static wxString address;
  return address;
}
}  // namespace

wxString webSiteAddress() {
  wxString address = overridden().empty() ? wxString(SORV_WEB_SITE) : overridden();
  if (!address.EndsWith("/")) address += '/';
  return address;
}

wxString webPageAddress(const wxString& path) { return webSiteAddress() + path; }

bool webSiteIsPlaceholder() {
  const wxString host = wxURI(webSiteAddress()).GetServer().Lower();
  return host == "example" || host.EndsWith(".example");
}

void overrideWebSiteAddress(const wxString& address) { overridden() = address; }

#include "app/help/web_site.h"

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

void overrideWebSiteAddress(const wxString& address) { overridden() = address; }

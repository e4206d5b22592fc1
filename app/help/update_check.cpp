/*
 * Fetches the latest build number from the web site, compares it with kBuildNumber and tells the
 * user the result. askForUpdate reads a short body and leaves its meaning to updateAnswerOf, then
 * checkForUpdateInteractive turns the answer into a page or a message box. isUpdateCheckDue only
 * keeps the date of the last check and does not contact the site.
 */
#include "app/help/update_check.h"

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/protocol/protocol.h>
#include <wx/url.h>

#include <cmath>
#include <memory>

#include "app/help/browser.h"
#include "app/help/version.h"
#include "app/help/web_site.h"
#include "ui/translate.h"

namespace {
// The toolkit's own wait is a minute, and the start-up waits for the check.
constexpr int kTimeoutSeconds = 4;
// A build number is a few digits: a longer body is no answer, and no more
// of it is kept.
constexpr size_t kLongestBody = 64;
}  // namespace

// Against build 20008, "20009" is newer while "20008" and "19999" are current.
UpdateAnswer updateAnswerOf(const wxString& body) {
  long build = 0;
  if (body.empty() || body.length() > kLongestBody || !body.ToLong(&build, 10)) return UpdateAnswer::unknown;
  return build > kBuildNumber ? UpdateAnswer::newer : UpdateAnswer::current;
}

UpdateAnswer askForUpdate() {
  if (webSiteIsPlaceholder()) return UpdateAnswer::noSite;
  // Silences the toolkit's own error messages until the return, so a failure shows in the answer
  // alone.
  wxLogNull quiet;
  wxURL url(webPageAddress("download/pccheckmaj.html"));
  if (url.GetError() != wxURL_NOERR) return UpdateAnswer::unknown;
  url.GetProtocol().SetDefaultTimeout(kTimeoutSeconds);
  const std::unique_ptr<wxInputStream> stream(url.GetInputStream());
  if (!stream) return UpdateAnswer::unknown;
  wxString body;
  // Reads up to 65 characters, one past the limit, so that updateAnswerOf can tell a body that is
  // too long from one that fits.
  while (body.length() <= kLongestBody) {
    const int byte = stream->GetC();
    if (byte == wxEOF || stream->LastRead() == 0) break;
    body += wxUniChar(static_cast<unsigned char>(byte));
  }
  return updateAnswerOf(body);
}

void checkForUpdateInteractive(wxWindow* parent) {
  switch (askForUpdate()) {
    case UpdateAnswer::newer:
      openWebPage(parent, "download/pcmaj.php");
      return;
    case UpdateAnswer::current:
      wxMessageBox(tr("Pas de Mise a jour disponible"), tr("Site Internet"), wxOK | wxICON_INFORMATION, parent);
      return;
    case UpdateAnswer::unknown:
      wxMessageBox(
          wxString::Format(
              tr("Impossible de savoir si une mise a jour existe : %s ne repond pas. Verifiez la connexion Internet "
                 "et reessayez plus tard."),
              webSiteAddress()),
          tr("Site Internet"), wxOK | wxICON_WARNING, parent);
      return;
    case UpdateAnswer::noSite:
      wxMessageBox(tr("Aucun site de mise a jour n'est configure dans cette version : impossible de chercher une "
                      "nouvelle version."),
                   tr("Site Internet"), wxOK | wxICON_INFORMATION, parent);
      return;
  }
}

// With day 60000 stored, day 60029 is too early (60030 > 60029) and day 60030 is due.
bool isUpdateCheckDue(wxConfigBase& config, long today) {
  long last = 0;
  if (config.Read("info/monthlastdetect", &last) && last + 30 > today) return false;
  // Looked up before the write below, which would make the entry exist and a first run look due.
  const bool due = config.Exists("info/monthlastdetect");
  config.Write("info/monthlastdetect", today);
  return due;
}

// The half day moves the change of day from noon, where Julian days begin, to midnight.
long todayDayNumber() { return static_cast<long>(std::floor(wxDateTime::Now().GetJDN() - 2400000.5)); }

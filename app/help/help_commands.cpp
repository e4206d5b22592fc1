// The Help menu: the help book, the web site's pages, the update check and
// the about box. The score window's Help menu calls the same handlers.

#include <wx/msgdlg.h>

#include "app/help/browser.h"
#include "app/help/help_book.h"
#include "app/help/update_check.h"
#include "app/help/version.h"
#include "app/help/web_site.h"
#include "app/shell/main_frame.h"
#include "ui/languages.h"
#include "ui/translate.h"

namespace {
wxString helpFolderOfLanguage() { return languageFolder(programFolder(), getAppLanguage()); }
}  // namespace

void tavuDurmelin::onHelp(wxCommandEvent&) {
  // The language may have changed since the start.
  if (helpController) helpController->showContents(helpFolderOfLanguage());
}

void tavuDurmelin::onWebHome(wxCommandEvent&) { openWebPage(this, wxEmptyString); }

void tavuDurmelin::onWebForum(wxCommandEvent&) { openWebPage(this, "smf/index.php"); }

void tavuDurmelin::onWebFaq(wxCommandEvent&) { openWebPage(this, "support/faq.php"); }

void tavuDurmelin::onCheckUpdate(wxCommandEvent&) { checkForUpdateInteractive(this); }

namespace {
wxString aboutText() {
  return wxString::Format(
      "%s %d.%d.%s\n\n%s\n\n%s\n\n%s\n%s\n%s\n%s\n%s", tr("Sorvalinte"), kVersionMajor, kVersionMinor,
      kVersionBuildText, webSiteAddress(), tr("Une nouvelle forme d'instrument pour jouer de la musique ensemble."),
      tr("Sons de piano\t: TimGM6mb, Tim Brechbill (paquet Debian timgm6mb-soundfont)"),
      tr("Audio / SF2\t: PortAudio, JACK, FluidSynth, libsndfile, libsamplerate, libopenmpt, "
         "SoundTouch"),
      tr("Effets FX\t\t: FreeVerb de STK (The Synthesis ToolKit), chorus de Sorvalinte"),
      tr("VSTe\t\t: hote de Sorvalinte pour les greffons Linux de type VST2"), tr("GUI\t\t: wxWidgets 3.2"));
}
}  // namespace

void tavuDurmelin::onAbout(wxCommandEvent&) {
  wxMessageBox(aboutText(), tr("A propos"), wxOK | wxICON_INFORMATION, this);
}

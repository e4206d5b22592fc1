/*
 * Gives the Help menu ids their actions on the main window. A menu event reaches a lambda that
 * hands the frame to the command bound to its id, which opens the help book, a web page, the
 * update check or the about box. Language and site address are looked up when the command runs, so
 * a later change shows without binding again.
 */
#include "app/help/help_commands.h"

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

// The version reads as major, minor and build text joined by dots: "2.0.8" with the present
// constants.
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

void bindHelpCommands(tavuDurmelin& frame) {
  // The frame is captured by reference: the handler sits in the frame's own event table and goes
  // with it.
  const auto bind = [&frame](int id, auto command) {
    frame.Bind(wxEVT_MENU, [&frame, command](wxCommandEvent&) { command(frame); }, id);
  };
  bind(wxID_HELP, [](tavuDurmelin& window) {
    // The language may have changed since the start.
    if (window.helpController) window.helpController->showContents(helpFolderOfLanguage());
  });
  bind(ID_WEB_HOME, [](tavuDurmelin& window) { openWebPage(&window, wxEmptyString); });
  bind(ID_WEB_FORUM, [](tavuDurmelin& window) { openWebPage(&window, "smf/index.php"); });
  bind(ID_WEB_FAQ, [](tavuDurmelin& window) { openWebPage(&window, "support/faq.php"); });
  bind(ID_CHECK_UPDATE, [](tavuDurmelin& window) { checkForUpdateInteractive(&window); });
  bind(wxID_ABOUT, [](tavuDurmelin& window) {
    wxMessageBox(aboutText(), tr("A propos"), wxOK | wxICON_INFORMATION, &window);
  });
}

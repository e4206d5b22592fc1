/*
 * Changes which plug-ins may open, by the user's answer or after a run that ended inside one, and
 * stores the new set at once.
 */
#include "app/startup/plugin_question.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/shell/main_frame.h"
#include "engine/audio/plugin_trust.h"
#include "engine/hardware_startup.h"
#include "ui/config_store.h"
#include "ui/translate.h"

// One answer covers the whole list, which must not be empty: the question would appear all the
// same.
void askToAllowPlugins(tavuDurmelin& frame, const std::vector<std::string>& files) {
  wxString names;
  for (const std::string& file : files) names << "\n" << wxString::FromUTF8(file);
  const wxString question =
      wxString::Format(tr("Le document materiel nomme des plug-ins qui ne sont pas encore autorises sur cet "
                          "ordinateur. Un plug-in est un programme : ne l'ouvrez que si vous lui faites confiance.\n%s"
                          "\n\nLes autoriser et les ouvrir ?"),
                       names);
  // No is the default button, and any answer but Yes leaves the stored set as it was.
  if (wxMessageBox(question, tr("Plug-ins"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, &frame) != wxYES) return;
  for (const std::string& file : files) allowPlugin(file);
  writeAllowedPlugins(*frame.configStore, allowedPlugins());
  // Written before the restart opens the plug-ins, so one that crashes the program does not lose
  // the answer.
  frame.configStore->Flush();
  wxBusyCursor busy;
  restartHardware();
}

// An empty list leaves the configuration untouched; otherwise one warning per file, then a single
// write.
void keepPluginsClosed(tavuDurmelin& frame, const std::vector<std::string>& files) {
  if (files.empty()) return;
  for (const std::string& file : files) {
    disallowPlugin(file);
    wxLogWarning(tr("La derniere session s'est arretee pendant que le plug-in %s travaillait. Il reste ferme "
                    "jusqu'a ce que vous l'ouvriez de nouveau depuis sa page ou que vous acceptiez de l'ouvrir au "
                    "demarrage."),
                 wxString::FromUTF8(file));
  }
  writeAllowedPlugins(*frame.configStore, allowedPlugins());
  frame.configStore->Flush();
}

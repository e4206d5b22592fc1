#include "app/startup/run_marker.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/plugins/plugin_call_record.h"

namespace pp = platform::plugins;

namespace {
// Not the first-start marker "start.tmp", which the start-up removes.
wxString markFile(const wxString& userDataDir) { return wxFileName(userDataDir, "running.tmp").GetFullPath(); }

// Each run's record stays mapped for good: a render thread let go of in a
// hung plug-in may still mark its call's end.
void keepInstalled(std::unique_ptr<pp::PluginCallRecord> record) {
  static auto* kept = new std::vector<std::unique_ptr<pp::PluginCallRecord>>();
  pp::installPluginCallRecord(record.get());
  kept->push_back(std::move(record));
}
}  // namespace

LastRun markRunStart(const wxString& userDataDir) {
  const wxString mark = markFile(userDataDir);
  LastRun last;
  last.endedCleanly = !wxFileExists(mark);
  if (!last.endedCleanly) last.callsKnown = pp::PluginCallRecord::read(mark.utf8_string(), last.pluginsInCall);
  if (auto record = pp::PluginCallRecord::create(mark.utf8_string())) {
    keepInstalled(std::move(record));
  } else {
    wxLogNull quiet;  // a run without its mark is only the less protected
    wxFFile(mark, "w");
  }
  return last;
}

void removeRunMark(const wxString& userDataDir) {
  // A plug-in still inside a call has hung there: the mark stays, so that
  // the next start keeps it closed as after a crash.
  const wxString mark = markFile(userDataDir);
  if (std::vector<std::string> inCall; pp::PluginCallRecord::read(mark.utf8_string(), inCall) && !inCall.empty())
    return;
  wxLogNull quiet;
  wxRemoveFile(mark);
}

/*
 * Loads a joystick plug-in and keeps pointers to its four exports, all of them or none. The caller
 * fills the shared data between load and init; each tick then uses messageCount to bound what it
 * reads from the plug-in's message block. The pointers lead into the library, so they last only
 * until unload.
 */
#include "windows/joystick_plugin.h"

#include <wx/log.h>

#include <atomic>

namespace {
// Checked before GetSymbol, which would log a modal error of its own.
void* findSymbol(const wxDynamicLibrary& library, const char* name) {
  return library.HasSymbol(name) ? library.GetSymbol(name) : nullptr;
}
}  // namespace

bool JoystickPlugin::load(const wxString& path) {
  unload();
  {
    // Silences the toolkit's own errors; the message below reports the failure instead.
    wxLogNull quiet;
    // wxDL_NOW resolves every symbol here, so a missing one fails the load and not a later tick.
    library_.Load(path, wxDL_NOW | wxDL_VERBATIM);
  }
  if (!library_.IsLoaded()) {
    wxLogMessage("Unable to load joystick dll %s", path);
    return false;
  }
  messages_ = static_cast<JoystickPluginMessages*>(findSymbol(library_, "jmsgs"));
  if (!messages_) wxLogError("Unable to load symbol <jmsgs> from joystick dll %s", path);
  data_ = static_cast<JoystickPluginData*>(findSymbol(library_, "jdata"));
  if (data_) {
    // Both joysticks count as absent until the setup writes otherwise.
    data_->words[joystickWord(0)] = 0;
    data_->words[joystickWord(1)] = 0;
  } else {
    wxLogError("Unable to load symbol <jdata> from joystick dll %s", path);
  }
  tick_ = reinterpret_cast<void (*)()>(findSymbol(library_, "jsorvalinte"));
  if (!tick_) wxLogError("Unable to load function <jsorvalinte> from joystick dll %s", path);
  init_ = reinterpret_cast<void (*)()>(findSymbol(library_, "jinit"));
  if (!init_) wxLogError("Unable to load function <jinit> from joystick dll %s", path);
  // Tested only after all four lookups, so one attempt logs every missing export.
  if (!messages_ || !data_ || !tick_ || !init_) {
    unload();
    return false;
  }
  path_ = path;
  return true;
}

void JoystickPlugin::unload() {
  // Cleared before the library goes, since they point into it; loaded() is false from here on.
  data_ = nullptr;
  messages_ = nullptr;
  tick_ = nullptr;
  init_ = nullptr;
  overflowLogged_ = false;
  path_.clear();
  if (library_.IsLoaded()) library_.Unload();
}

void JoystickPlugin::init(int clockPeriodMs) {
  if (!loaded()) return;
  data_->words[kClockPeriodWord] = clockPeriodMs;
  messages_->count = 0;
  init_();
}

int JoystickPlugin::messageCount() {
  // One read: the bound must hold for the count the loop then uses.
  const int count = std::atomic_ref(messages_->count).load(std::memory_order_relaxed);
  if (count < 0) return 0;
  if (count <= kJoystickPluginMessageCapacity) return count;
  // Logged once per load, as this runs on every tick. A count of 300 gives 256.
  if (!overflowLogged_) {
    overflowLogged_ = true;
    wxLogError("Joystick dll %s sent %d messages; only the first %d are used", path_, count,
               kJoystickPluginMessageCapacity);
  }
  return kJoystickPluginMessageCapacity;
}

#pragma once
// The joystick plug-in the hardware document names: loaded and unloaded on
// the GUI thread, ticked on the MIDI clock thread. The caller keeps the two
// apart: no tick while a load or an unload runs.

#include <wx/dynlib.h>
#include <wx/string.h>

#include "engine/midi/midi_msg.h"
#include "windows/joystick_plugin_interface.h"

class JoystickPlugin {
 public:
  JoystickPlugin() = default;
  JoystickPlugin(const JoystickPlugin&) = delete;
  JoystickPlugin& operator=(const JoystickPlugin&) = delete;
  ~JoystickPlugin() { unload(); }

  // Replaces any plug-in loaded before. True when the library has all four
  // exports; otherwise the reasons are logged and none is loaded.
  bool load(const wxString& path);
  void unload();
  bool loaded() const { return data_ != nullptr; }

  // For the caller to fill; null when none is loaded.
  JoystickPluginData* data() { return data_; }

  // Once after each load, with the rest of data() filled.
  void init(int clockPeriodMs);

  // Runs the plug-in's tick, then hands its messages in order to
  // deliver(MidiMsg). Allocates nothing.
  template <class Deliver>
  void tick(Deliver&& deliver) {
    if (!loaded()) return;
    tick_();
    const int count = messageCount();
    for (int i = 0; i < count; ++i) deliver(static_cast<MidiMsg>(messages_->messages[i]));
  }

 private:
  // The plug-in's count, read once and bounded by the message block.
  int messageCount();

  wxDynamicLibrary library_;
  wxString path_;
  JoystickPluginData* data_ = nullptr;
  JoystickPluginMessages* messages_ = nullptr;
  void (*tick_)() = nullptr;
  void (*init_)() = nullptr;
  bool overflowLogged_ = false;
};

#pragma once
// A home of its own for each test (so a configuration and a data folder of
// their own), the loopback MIDI devices and the offline audio device, and
// the program's main window made and closed as the program does.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fileconf.h>

#include <memory>
#include <string>

#include "app/shell/main_frame.h"
#include "app/startup/startup_sequence.h"
#include "platform/midi/loopback_midi.h"
#include "tests/app/dialog_answers.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest();
  ~MainWindowTest() override;

  // The main window as the program makes it, shown.
  template <typename Window = tavuDurmelin>
  tavuDurmelin* open() {
    if (!runsAssistantAtStart) skipAssistantAtStart();
    frame = new Window("Sorvalinte");
    startUp(*frame);
    return show();
  }
  // Asks the window to close as the user or the system does; true when it
  // went, with its pending deletion done.
  bool close(bool force = false);
  tavuDurmelin* show();
  // Runs the toolkit's pending work for a while (events, idle, deletions).
  static void settle(int ms = 50);

  std::string configFile() const { return home.file(".config/Sorvalinte.conf"); }
  std::string dataFolder() const { return home.file(".local/share/Sorvalinte"); }
  // The configuration file as the last close or flush left it.
  std::unique_ptr<wxFileConfig> storedConfig() const;
  // A configuration file written before the program starts.
  void storeConfig(const std::function<void(wxConfigBase&)>& write) const;

  // A start runs the assistant only for the tests that ask for it: the
  // configuration says it has run, unless it says otherwise already.
  bool runsAssistantAtStart = false;
  void skipAssistantAtStart() const;

  TempFolder home;
  DialogAnswers dialogs;
  std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();
  tavuDurmelin* frame = nullptr;
  // What the "Expander" output device was sent, among others.
  platform::midi::LoopbackMidi* loopback = nullptr;
};

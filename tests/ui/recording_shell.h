#pragma once
// A shell that only writes down what a window or a page asked of it, in
// order, installed for as long as it lives.

#include <string>
#include <vector>

#include "ui/shell_services.h"

class RecordingShell : public Shell {
 public:
  RecordingShell() { installShell(this); }
  ~RecordingShell() override { installShell(nullptr); }
  RecordingShell(const RecordingShell&) = delete;
  RecordingShell& operator=(const RecordingShell&) = delete;

  std::vector<std::string> calls;

  void raiseMainWindow() override { calls.push_back("raiseMainWindow"); }
  void closeMainWindow() override { calls.push_back("closeMainWindow"); }
  void openScore(wxCommandEvent&) override { calls.push_back("openScore"); }
  void runAssistant(int mode) override { calls.push_back("runAssistant " + std::to_string(mode)); }
  void showSettingsItem(SettingsShortcut item) override {
    calls.push_back("showSettingsItem " + std::to_string(static_cast<int>(item)));
  }
  void selectPlayedEvent(int orderPosition, int eventPosition, int noteIndex) override {
    calls.push_back("selectPlayedEvent " + std::to_string(orderPosition) + " " + std::to_string(eventPosition) + " " +
                    std::to_string(noteIndex));
  }
};

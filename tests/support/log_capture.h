#pragma once
// Captures the toolkit's log for the lifetime of the object.

#include <wx/log.h>

#include <mutex>
#include <string>
#include <vector>

class LogCapture : public wxLog {
 public:
  struct Record {
    wxLogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture() override;

  // Everything logged so far, from any thread (call on the main thread).
  std::vector<Record> records();
  int count(wxLogLevel level, const std::string& part);

 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;

 private:
  wxLog* previous_;
  std::mutex mutex_;
  std::vector<Record> records_;
};

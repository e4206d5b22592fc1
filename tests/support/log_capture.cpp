/*
 * Stands in as the active wxWidgets log target while it lives, storing each message with its level
 * under a mutex, and puts the previous target back at the end.
 */
#include "tests/support/log_capture.h"

LogCapture::LogCapture() {
  // What other threads logged before belongs to the previous target.
  wxLog::FlushActive();
  previous_ = wxLog::SetActiveTarget(this);
}

LogCapture::~LogCapture() {
  wxLog::FlushActive();
  wxLog::SetActiveTarget(previous_);
}

std::vector<LogCapture::Record> LogCapture::records() {
  // Flushed before locking: the flush delivers through DoLogTextAtLevel, which takes the same
  // mutex.
  wxLog::FlushActive();
  std::lock_guard lock(mutex_);
  return records_;
}

int LogCapture::count(wxLogLevel level, const std::string& part) {
  int n = 0;
  for (const Record& record : records())
    if (record.level == level && record.text.find(part) != std::string::npos) ++n;
  return n;
}

void LogCapture::DoLogTextAtLevel(wxLogLevel level, const wxString& msg) {
  std::lock_guard lock(mutex_);
  records_.push_back(Record{level, msg.utf8_string()});
}

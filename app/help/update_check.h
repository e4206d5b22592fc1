#pragma once
// Whether the web site publishes a newer build than this one.

#include <wx/confbase.h>
#include <wx/string.h>
#include <wx/window.h>

// The site's answer: true only for a whole decimal integer (nothing before
// or after it, not even a line feed) greater than our build number.
bool isNewerBuild(const wxString& body);
// Asks the site for its latest build number; every failure is a silent
// false. GUI thread; returns within a few seconds whatever the site does.
bool isUpdateAvailable();
// The download page when there is a newer build, else a message box.
void checkForUpdateInteractive(wxWindow* parent);
// The start-up check's calendar: true when the last check stored under
// "info/monthlastdetect" is 30 days or more before `today` (a modified
// Julian day), which is then stored. With none stored, today is stored and
// no check is due.
bool isUpdateCheckDue(wxConfigBase& config, long today);
// Today as the start-up check counts days.
long todayDayNumber();

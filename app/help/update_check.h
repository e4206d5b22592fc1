#pragma once
// Whether the web site publishes a newer build than this one.

#include <wx/confbase.h>
#include <wx/string.h>
#include <wx/window.h>

// noSite: the build names no real site, so nothing was asked.
enum class UpdateAnswer { newer, current, unknown, noSite };
// The site's answer: a build number only as a whole decimal integer (nothing
// before or after it, not even a line feed), newer when greater than ours.
UpdateAnswer updateAnswerOf(const wxString& body);
// Asks the site for its latest build number: unknown when the site cannot be
// reached or gives no number, noSite at once when the build names none. GUI thread; returns within a few seconds
// whatever the site does.
UpdateAnswer askForUpdate();
// The download page when there is a newer build, else a message box that
// says whether the site answered, or that the build has none.
void checkForUpdateInteractive(wxWindow* parent);
// The start-up check's calendar: true when the last check stored under
// "info/monthlastdetect" is 30 days or more before `today` (a modified
// Julian day), which is then stored. With none stored, today is stored and
// no check is due.
bool isUpdateCheckDue(wxConfigBase& config, long today);
// Today as the start-up check counts days.
long todayDayNumber();

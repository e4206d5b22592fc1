#pragma once
// The question a start asks about the plug-ins a document names that the
// user has not allowed yet: a plug-in is a program, run only on a yes.

#include <string>
#include <vector>

class tavuDurmelin;

// The plug-ins a start left closed because the user had not allowed them:
// allowed and opened on a yes, left closed on a no.
void askToAllowPlugins(tavuDurmelin& frame, const std::vector<std::string>& files);
// At start: the plug-ins the last run ended in stay closed until the user
// opens them again (their page, or the start's question).
void keepPluginsClosed(tavuDurmelin& frame, const std::vector<std::string>& files);

#pragma once
// The per-user data folder: the default documents and preset lists a new
// user starts from, copied in from the program's resources the first time.

#include <string>

// Creates `folder` when missing and copies in every file of `resources`
// that it lacks. Files already there are never overwritten: the user's
// edits stay. False, logged, when the folder cannot be made or a copy fails.
bool fillUserDataFolder(const std::string& folder, const std::string& resources);

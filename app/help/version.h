#pragma once
// The program's own version: what the about box shows and what the update
// check compares the site's latest build with.

constexpr int kBuildNumber = 20008;
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 0;
constexpr const char* kVersionBuildText = "8";

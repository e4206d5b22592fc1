#pragma once
// A layer's problem as its user reads it: each reason in the language in
// force, its parts in their places, the reasons of several attempts joined.

#include <wx/string.h>

#include "platform/problem.h"

wxString problemText(const platform::Problem& problem);

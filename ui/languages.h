#pragma once
// The two languages as the configuration stores them, their toolkit
// identifiers, and the language the texts are shown in.

#include <wx/language.h>
#include <wx/string.h>

// Stored numbers come from an older numbering of the toolkit's languages;
// files already written keep them.
constexpr int kStoredEnglish = 56;
constexpr int kStoredFrench = 78;

// Any French variant (78-83) is French; everything else English.
int normaliseStoredLanguage(int stored);
wxLanguage toolkitLanguage(int stored);
// The stored number for a system language by its canonical name ("fr_CA",
// "en"), or 0 when it is neither English nor French and the user must say.
int storedLanguageOfSystem(const wxString& canonicalName);
// The note names a reader of the toolkit language `language` expects:
// letters in English, Latin syllables in French.
int noteNamingOfLanguage(int language);

// The buttons the toolkit draws itself (Cancel, Yes, No) speak the
// system's message language, which the toolkit leaves alone: set to
// `language` when the system has it, else to English. False when it had to
// fall back.
bool followWithToolkitMessages(int language);
// Installs the toolkit language for the texts built from now on, the
// toolkit's own buttons with it; false
// when its catalogue was not found (the French ids then show as they are).
bool setLanguage(int language);
// The language installed last, or the system's before any.
int getAppLanguage();
// Where the program's resources and catalogues are installed.
wxString programFolder();

/*
 * Maps stored language codes to toolkit languages, and system languages to stored codes and note
 * naming; a system language that is neither French nor English gives 0.
 */
#include "app/languages.h"

#include <wx/uilocale.h>

#include "engine/interpreter/note_names.h"

// Six codes in a row, from kStoredFrench on, count as French; any other value becomes English.
int normaliseStoredLanguage(int stored) {
  return stored >= kStoredFrench && stored <= kStoredFrench + 5 ? kStoredFrench : kStoredEnglish;
}

wxLanguage toolkitLanguage(int stored) {
  return normaliseStoredLanguage(stored) == kStoredFrench ? wxLANGUAGE_FRENCH : wxLANGUAGE_ENGLISH;
}

int storedLanguageOfSystem(const wxString& canonicalName) {
  const wxString language = canonicalName.BeforeFirst('_').Lower();
  if (language == "en") return kStoredEnglish;
  if (language == "fr") return kStoredFrench;
  return 0;
}

int noteNamingOfLanguage(int language) {
  const wxString name = wxUILocale::GetLanguageCanonicalName(language);
  return storedLanguageOfSystem(name) == kStoredFrench ? kSolfegeStyle : kLetterStyle;
}

#include "app/languages.h"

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

#include "ui/languages.h"

#include <wx/translation.h>
#include <wx/uilocale.h>

#include <clocale>

#include "engine/interpreter/note_names.h"

namespace {
int installedLanguage = -1;  // none yet
}  // namespace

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

bool followWithToolkitMessages(int language) {
  // A bare language ("fr") is also tried in its home country ("fr_FR").
  const wxString name = wxUILocale::GetLanguageCanonicalName(language);
  const wxString regional = name.Contains("_") ? name : name + "_" + name.Upper();
  for (const wxString& candidate : {name + ".UTF-8", regional + ".UTF-8", regional + ".utf8", name})
    if (!name.empty() && std::setlocale(LC_MESSAGES, candidate.utf8_str())) return true;
  // English is what the toolkit says untranslated.
  std::setlocale(LC_MESSAGES, "C");
  return false;
}

bool setLanguage(int language) {
  followWithToolkitMessages(language);
  auto* translations = new wxTranslations;
  translations->SetLanguage(static_cast<wxLanguage>(language));
  // The toolkit's own texts: stock buttons, the wizard's navigation.
  translations->AddStdCatalog();
  // The message ids are the French texts written without accents: the
  // French catalogue shows them as they are spelt.
  const bool found = translations->AddCatalog("sorvalinte", wxLANGUAGE_FRENCH);
  wxTranslations::Set(translations);  // frees the previous one
  installedLanguage = language;
  return found;
}

int getAppLanguage() { return installedLanguage >= 0 ? installedLanguage : wxUILocale::GetSystemLanguage(); }

wxString programFolder() { return SORV_PROGRAM_FOLDER; }

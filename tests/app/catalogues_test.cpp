// The catalogues as the program loads them: French shown in French with its
// accents, the toolkit's own buttons in the chosen language, no typo left in
// either catalogue, and choices whose help names them as they are labelled.

#include <gtest/gtest.h>
#include <libintl.h>
#include <wx/filename.h>
#include <wx/translation.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup/my_app.h"
#include "engine/interpreter/note_names.h"
#include "engine/records/shortcut.h"
#include "panel/choice_lists.h"
#include "panel/user_pages.h"
#include "ui/languages.h"

namespace {
// The translations of one catalogue file, read as text; each plural form
// is one.
std::vector<std::string> translationsIn(const std::string& language) {
  std::ifstream file(std::string(SORV_RESOURCES_DIR) + "/catalogues/" + language + ".po");
  std::vector<std::string> texts;
  for (std::string line; std::getline(file, line);)
    if (line.rfind("msgstr", 0) == 0) texts.push_back(line.substr(line.find('"') + 1));
  return texts;
}

// The lower-case words of a catalogue text; the bytes of an accented letter
// belong to its word.
std::vector<std::string> wordsOf(std::string text) {
  for (std::size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, " ");
  std::vector<std::string> words(1);
  for (const unsigned char c : text) {
    if (std::isalpha(c) || c >= 0x80)
      words.back() += static_cast<char>(std::tolower(c));
    else if (!words.back().empty())
      words.emplace_back();
  }
  return words;
}

// A menu item's name as a text refers to it: no mnemonic, no dots.
wxString menuName(const char* id) {
  wxString text = wxGetTranslation(id);
  text.Replace("&", "");
  while (text.EndsWith(".")) text.RemoveLast();
  return text;
}

// The identifiers a catalogue file translates, their lines joined.
std::set<std::string> identifiersIn(const std::string& language) {
  std::ifstream file(std::string(SORV_RESOURCES_DIR) + "/catalogues/" + language + ".po");
  std::set<std::string> ids;
  std::string id;
  bool inId = false;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("msgid \"", 0) == 0) {
      id = line.substr(7, line.size() - 8);
      inId = true;
    } else if (inId && line.size() >= 2 && line.front() == '"') {
      id += line.substr(1, line.size() - 2);
    } else if (inId) {
      if (!id.empty()) ids.insert(id);
      inId = false;
    }
  }
  return ids;
}

// The string literals the code hands to the translation (adjacent literals
// joined), as written, escapes and all, with the file each is in. A layer's
// problem is translated where it is told, its parts after its text.
std::map<std::string, std::string> textsTheCodeTranslates() {
  const std::filesystem::path root = std::filesystem::path(SORV_RESOURCES_DIR).parent_path();
  std::map<std::string, std::string> texts;
  for (const char* room : {"platform", "engine", "documents", "ui", "windows", "panel", "app"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / room)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream file(entry.path());
      std::stringstream read;
      read << file.rdbuf();
      const std::string code = read.str();
      for (const std::string call :
           {"tr(", "wxGetTranslation(", "wxTRANSLATE(", "translated(", "problem(", "reasonText("}) {
        for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
          if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_')) continue;
          std::size_t next = at + call.size();
          std::string text;
          bool literal = false;
          for (;;) {
            while (next < code.size() && std::isspace(static_cast<unsigned char>(code[next]))) ++next;
            if (next >= code.size() || code[next] != '"') break;
            literal = true;
            for (++next; next < code.size() && code[next] != '"'; ++next) {
              if (code[next] == '\\') text += code[next++];
              text += code[next];
            }
            ++next;
          }
          const bool ends = next < code.size() && (code[next] == ')' || (call == "problem(" && code[next] == ','));
          if (literal && ends && !text.empty()) texts.emplace(text, entry.path().lexically_relative(root).string());
        }
      }
    }
  }
  return texts;
}
}  // namespace

TEST(Catalogues, FrenchShowsTheTextsWithTheirAccents) {
  setLanguage(wxLANGUAGE_FRENCH);
  const std::pair<const char*, const char*> cases[] = {
      {"Fenetre principale", "Fenêtre principale"},
      {"Reglage", "Réglage"},
      {"Velocite par defaut", "Vélocité par défaut"},
      {"Materiel", "Matériel"},
      {"Arbre mininimum", "Arbre minimum"},
      {"Aller sur le site Internet de l'Sorvalinte", "Aller sur le site Internet de Sorvalinte"},
      {"Assistant a l'installation", "Assistant à l'installation"},
  };
  for (const auto& [id, french] : cases) EXPECT_EQ(wxGetTranslation(id), wxString::FromUTF8(french)) << id;
}

// Labels that once showed in the other language: English words copied
// into the French catalogue.
TEST(Catalogues, LabelsShowInTheChosenLanguage) {
  struct Case {
    const char* id;
    const char* french;
    const char* english;
  };
  const Case cases[] = {
      {"Port in %d", "Port d'entrée %d", "Port in %d"},
      {"(Port out %s)", "(Port de sortie %s)", "(Port out %s)"},
      {"Liste des Process In", "Processeurs d'entrée", "Input processors"},
      {"Liste des Process Out", "Processeurs de sortie", "Output processors"},
      {"Reverb Chorus", "Réverbération et chorus", "Reverb Chorus"},
      {"Transpose", "Transposition", "Transpose"},
      {"Translateur", "Traducteur", "Translator"},
      {"Translateurs", "Correspondances", "Mappings"},
      {"mapping", "correspondance", "mapping"},
      {"Pas de playback", "Pas de fond sonore", "No playback"},
      {"Master volume sysex", "Volume général par SysEx", "Master volume sysex"},
      {"Double note off", "Note-Off doublé", "Double note off"},
      {" Out", " sortie", " Out"},
      {"HOME", "DÉBUT", "HOME"},
      {"PAGEDOWN", "PAGE_SUIV", "PAGEDOWN"},
      {"SHIFT", "MAJ", "SHIFT"},
      {"Test Piano", "Test du piano", "Piano test"},
      {"Ode a la joie", "Ode à la joie", "Ode to Joy"},
      {"Frere Jacques", "Frère Jacques", "Brother John"},
  };
  for (const auto& [language, french] : {std::pair{wxLANGUAGE_FRENCH, true}, std::pair{wxLANGUAGE_ENGLISH, false}}) {
    setLanguage(language);
    for (const Case& c : cases)
      EXPECT_EQ(wxGetTranslation(c.id), wxString::FromUTF8(french ? c.french : c.english)) << c.id;
    // Texts the code builds from those labels.
    const ShortcutRecord home{.key = WXK_HOME, .modifier = 4};
    EXPECT_EQ(formatKeyName(home), french ? "MAJ DÉBUT" : "SHIFT HOME");
  }
}

// A count takes the form of its language: one in French is singular, as is
// none; a text without its form would show its identifier.
TEST(Catalogues, ACountedTextTakesItsLanguagesForm) {
  const char* one = "%d note-off with no note-on event";
  const char* many = "%d note-offs with no note-on event";
  struct Case {
    wxLanguage language;
    unsigned count;
    const char* shown;
  };
  const Case cases[] = {
      {wxLANGUAGE_ENGLISH, 1, "1 note-off had no matching note-on in the file: it was left out."},
      {wxLANGUAGE_ENGLISH, 2, "2 note-offs had no matching note-on in the file: they were left out."},
      {wxLANGUAGE_FRENCH, 0,
       "0 fin de note n'avait pas de début de note correspondant dans le fichier : elle a été laissée de côté."},
      {wxLANGUAGE_FRENCH, 2,
       "2 fins de note n'avaient pas de début de note correspondant dans le fichier : elles ont été laissées de "
       "côté."},
  };
  for (const Case& c : cases) {
    setLanguage(c.language);
    EXPECT_EQ(wxString::Format(wxGetTranslation(one, many, c.count), c.count).utf8_string(), c.shown);
  }
}

TEST(Catalogues, TheToolkitsOwnButtonsSpeakTheChosenLanguage) {
  if (!wxFileExists("/usr/share/locale/fr/LC_MESSAGES/wxstd-3.2.mo"))
    GTEST_SKIP() << "the toolkit's French catalogue (package wx3.2-i18n) is not installed";
  setLanguage(wxLANGUAGE_FRENCH);
  EXPECT_EQ(wxGetTranslation("Cancel"), "Annuler");
  EXPECT_EQ(wxGetTranslation("&Next >"), wxString::FromUTF8("&Suivant >"));
  setLanguage(wxLANGUAGE_ENGLISH);
  EXPECT_EQ(wxGetTranslation("Cancel"), "Cancel");
}

// The stock buttons (the assistant's Cancel, a question's Yes and No) are
// the toolkit's own drawing, translated by the system's message language.
TEST(Catalogues, TheStockButtonsFollowTheChosenLanguage) {
  if (!followWithToolkitMessages(wxLANGUAGE_FRENCH)) GTEST_SKIP() << "the system has no French locale";
  // The toolkit's label without its mnemonic mark.
  const auto shown = [](const char* label) {
    wxString text = wxString::FromUTF8(dgettext("gtk30", label));
    text.Replace("_", "");
    return text;
  };
  setLanguage(wxLANGUAGE_FRENCH);
  EXPECT_EQ(shown("_Cancel"), "Annuler");
  EXPECT_EQ(shown("_No"), "Non");
  setLanguage(wxLANGUAGE_ENGLISH);
  EXPECT_EQ(shown("_Cancel"), "Cancel") << "back in English";
}

TEST(Catalogues, NoTranslationKeepsATypoOrAFrenchWordWithoutItsAccents) {
  const std::regex typos("Assitant|mininimum|l'Sorvalinte|Annuller|utlisateur|gidi", std::regex::icase);
  // French words that are never right without their accents.
  const std::set<std::string> bareFrench{
      "fenetre",     "reglage",       "reglages",  "defaut",     "materiel",   "velocite",  "parametre",  "parametres",
      "selectionne", "selectionnee",  "etre",      "systeme",    "systemes",   "evenement", "evenements", "numero",
      "frequence",   "reverberation", "precedent", "precedente", "repertoire", "deja",      "apres",      "tres",
      "controle",    "peripherique",  "donnees",   "egaliseur",  "cree",       "generee"};
  for (const char* language : {"en", "fr"}) {
    const std::vector<std::string> texts = translationsIn(language);
    ASSERT_GT(texts.size(), 1000u) << language;
    for (const std::string& text : texts) {
      EXPECT_FALSE(std::regex_search(text, typos)) << language << ": " << text;
      if (std::string(language) != "fr") continue;
      for (const std::string& word : wordsOf(text)) EXPECT_EQ(bareFrench.count(word), 0u) << word << " in " << text;
    }
  }
}

TEST(Catalogues, TheAssistantIsFoundUnderTheMenuItsFirstPageNames) {
  for (const wxLanguage language : {wxLANGUAGE_ENGLISH, wxLANGUAGE_FRENCH}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    const wxString where = menuName("&Aide") + " / " + menuName("Assistant...");
    EXPECT_TRUE(wxGetTranslation("avec le menu Aide / Assistance.").Contains(where)) << where;
  }
}

TEST(Catalogues, TheNoteNamesHelpCallsEachChoiceByItsLabel) {
  std::string help;
  for (const ControlSpec& control : languagePage().controls)
    if (control.list == ChoiceListId::noteNameStyle) help = control.help;
  ASSERT_FALSE(help.empty());
  for (const wxLanguage language : {wxLANGUAGE_ENGLISH, wxLANGUAGE_FRENCH}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    const wxString shown = wxGetTranslation(help);
    const ChoiceList labels = makePanelChoices()[ChoiceListId::noteNameStyle];
    ASSERT_EQ(labels.size(), 3u);
    for (const std::string& label : labels) {
      // The label's first word starts a line of the help.
      const wxString name = wxString::FromUTF8(label).BeforeFirst(' ');
      EXPECT_TRUE(shown.Contains("\n" + name + " ") || shown.Contains("\n" + name + ":")) << label << " in " << shown;
    }
  }
}

// A text with no entry shows its identifier: French words on an English
// desktop, or English ones on a French desktop.
TEST(Catalogues, EveryTextTheCodeTranslatesIsInBothCatalogues) {
  const std::map<std::string, std::string> texts = textsTheCodeTranslates();
  ASSERT_GT(texts.size(), 200u) << "the sources were not found";
  for (const char* language : {"en", "fr"}) {
    const std::set<std::string> ids = identifiersIn(language);
    for (const auto& [text, file] : texts)
      EXPECT_EQ(ids.count(text), 1u) << language << ": \"" << text << "\" in " << file;
  }
}

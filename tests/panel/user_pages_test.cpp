// The user document's pages without a display: the stored values they
// cannot show as they stand, the curve box of the playing parameters, the
// fine tuning's bounds against every port's own, the transposition only
// written back when the user set it, and the colour schemes.

#include "panel/user_pages.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/records/utilisateur.h"
#include "tests/panel/opened_page.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {
class UserPages : public SolutionTest {
 protected:
  UserPages() : choices(makePanelChoices()) {}
  struct Opened : OpenedPage {
    void set(const std::string& name, int number) {
      values[name].number = number;
      values.markChanged(name);
    }
    void choose(const std::string& name, const std::string& text) {
      values[name].text = text;
      values.markChanged(name);
    }
    SaveEffects save() { return savePage(*this, values); }
    const ControlSpec& spec(const std::string& name) const {
      const auto found = std::find_if(page.controls.begin(), page.controls.end(),
                                      [&](const ControlSpec& spec) { return spec.name == name; });
      EXPECT_NE(found, page.controls.end()) << name;
      return *found;
    }
  };
  Opened open(PanelPageType type) { return {openPage(type, {&user(), 0, userDocument, &choices})}; }
  void addCurve(const std::string& name) {
    SliderRecord* curve = user().curves.insert(nullptr, user().curves.count());
    ASSERT_NE(curve, nullptr);
    curve->name = name;
  }
  PanelChoices choices;
};
}  // namespace

TEST(UserLanguage, AnyFrenchIsStoredAsFrenchAndEverythingElseAsEnglish) {
  EXPECT_EQ(storedLanguageOfToolkit(wxLANGUAGE_FRENCH), 78);
  EXPECT_EQ(storedLanguageOfToolkit(wxLANGUAGE_FRENCH_CANADIAN), 78);
  EXPECT_EQ(storedLanguageOfToolkit(wxLANGUAGE_ENGLISH), 56);
  EXPECT_EQ(storedLanguageOfToolkit(wxLANGUAGE_GERMAN), 56);
  // The toolkit's own id of French is no stored number.
  EXPECT_NE(storedLanguageOfToolkit(78), 78);
}

TEST_F(UserPages, TheLanguagePageHandsOverTheStoredNumberAndRebuildsTheProgrammes) {
  for (const auto& [entry, stored] : {std::pair{1, 78}, std::pair{0, 56}}) {
    Opened page = open(pageLanguage);
    page.choose("cbLanguage", choices[ChoiceListId::language].at(entry));
    page.choose("cbNomNote", choices[ChoiceListId::noteNameStyle].at(2));
    page.set("offsetProg", 0);
    const SaveEffects effects = page.save();
    EXPECT_EQ(effects.language, stored) << entry;
    EXPECT_TRUE(effects.rebuildProgrammes);
    EXPECT_EQ(user().nomnote, 2);
    EXPECT_EQ(user().offsetprog, 0);
  }
  // Saved unchanged, the page still rebuilds the chooser's tree.
  EXPECT_TRUE(open(pageLanguage).save().rebuildProgrammes);
}

TEST_F(UserPages, NotationSizeIsShownHalvedAndTheGraphicFlagsInverted) {
  user().fontsizenote = 20;
  EXPECT_EQ(open(pageNotation).values.at("cbTailleSolfege").number, 10);
  user().fontsizenote = 31;
  Opened page = open(pageNotation);
  EXPECT_EQ(page.values.at("cbTailleSolfege").number, 15);
  EXPECT_FALSE(page.values.ticked("cbsynthesegraphique")) << "a new user draws the synthesis graphically";
  EXPECT_FALSE(page.values.ticked("cbvoiegraphique"));
  page.set("cbsynthesegraphique", 1);
  page.set("cbLigneParPage", 7);
  page.save();
  EXPECT_EQ(user().fontsizenote, 30);
  EXPECT_EQ(user().synthesisgraphical, 0);
  EXPECT_EQ(user().voicegraphical, 1);
  EXPECT_EQ(user().lineperpage, 7);

  // A size the spin cannot show stays unless the user sets one.
  user().unitperline = 100;
  open(pageNotation).save();
  EXPECT_EQ(user().unitperline, 100);
  Opened typed = open(pageNotation);
  typed.set("cbUniteParLigne", 32);
  typed.save();
  EXPECT_EQ(user().unitperline, 32);
}

TEST_F(UserPages, TheCompressionBoxOffersTheUsersCurves) {
  addCurve("soft");
  addCurve("soft");
  addCurve("");
  struct Case {
    int stored;
    const char* shown;
    const char* chosen;  // null: left as shown
    int saved;
  };
  const std::string unnamed = wxString::Format("%s (%d)", wxGetTranslation("curseurs"), 2).utf8_string();
  for (const Case& c :
       {Case{-1, "(no)", nullptr, -1}, Case{3, "(no)", nullptr, -1}, Case{7, "(no)", nullptr, -1},
        Case{2, unnamed.c_str(), nullptr, 2}, Case{-1, "(no)", "soft", 0}, Case{0, "soft", unnamed.c_str(), 2}}) {
    user().compressor = c.stored;
    Opened page = open(pagePlayingParameters);
    EXPECT_EQ(page.values.at("cbcompression").text, c.shown) << c.stored;
    EXPECT_EQ(page.values.at("cbcompression").items.size(), 4u);
    if (c.chosen) page.choose("cbcompression", c.chosen);
    page.save();
    EXPECT_EQ(user().compressor, c.saved) << c.stored;
  }
  EXPECT_TRUE(choices[ChoiceListId::table].empty()) << "the shared list stays as it was";
}

TEST_F(UserPages, PlayingParametersStopInheritingOnSave) {
  user().params.vol = {90, -1};
  user().params.randomdelay = {12, -1};
  user().params.randomvol = {5, -1};
  Opened page = open(pagePlayingParameters);
  EXPECT_EQ(page.values.at("cbDefaultVol").number, 90);
  page.set("finetuning", -400);
  page.save();
  EXPECT_EQ(user().params.vol, (ParamPair{90, 90}));
  EXPECT_EQ(user().params.randomdelay, (ParamPair{12, 12}));
  EXPECT_EQ(user().params.randomvol, (ParamPair{5, 5}));
  EXPECT_EQ(user().finetune, -400);
}

// The user's tuning is added to each port's own: the spin stops where the
// port furthest out would leave the engine's range, and up to there every
// port takes it.
TEST_F(UserPages, FineTuningStaysWithinEveryPortsRange) {
  hardware().finetune[4] = 500;
  hardware().finetune[9] = -1000;
  Opened page = open(pagePlayingParameters);
  const ControlSpec& spin = page.spec("finetuning");
  EXPECT_TRUE(spin.live);
  EXPECT_EQ(spin.max, 8191 - 500);
  EXPECT_EQ(spin.min, -8192 + 1000);
  for (int value : {spin.min, spin.max}) {
    LogCapture log;
    page.page.onSlide(page.context, "finetuning", value);
    EXPECT_EQ(log.count(wxLOG_Error, "Fine tuning error"), 0) << value;
  }
  LogCapture log;
  page.page.onSlide(page.context, "finetuning", spin.max + 1);
  EXPECT_EQ(log.count(wxLOG_Error, "Fine tuning error port 4 , value"), 1);
  EXPECT_EQ(log.count(wxLOG_Error, "Fine tuning error"), 1);

  // With every port at 0 the whole range is the engine's.
  hardware().finetune = {};
  const auto opened = open(pagePlayingParameters);
  const ControlSpec& open0 = opened.spec("finetuning");
  EXPECT_EQ(open0.max, 8191);
  EXPECT_EQ(open0.min, -8192);
}

TEST_F(UserPages, TheTranspositionIsWrittenOnlyWhenTheUserSetIt) {
  user().transpose = 2;
  Opened page = open(pageTransposition);
  EXPECT_EQ(page.values.at("cbvaleur").number, 2);
  EXPECT_TRUE(page.spec("cbvaleur").wrap);
  // The menu transposes while the page is open.
  user().transpose = 5;
  page.set("cbresettranspose", 0);
  page.save();
  EXPECT_EQ(user().transpose, 5);
  EXPECT_EQ(user().resettranspose, 0);
  page.set("cbvaleur", -3);
  page.save();
  EXPECT_EQ(user().transpose, -3);
}

TEST_F(UserPages, ASchemeFillsEveryPickerAndTheRecordWaitsForTheSave) {
  Opened page = open(pageScoreColours);
  EXPECT_EQ(page.values.at("cpscore_couleur_background").text, "rgb(255, 255, 255)");
  struct Case {
    const char* button;
    const char* background;
    const char* voice0;
  };
  for (const Case& c :
       {Case{"Noir", "rgb(0, 0, 0)", "rgb(80, 80, 80)"}, Case{"Gris", "rgb(192, 192, 192)", "rgb(0, 0, 0)"},
        Case{"Blanc", "rgb(255, 255, 255)", "rgb(0, 0, 0)"}}) {
    EXPECT_TRUE(page.page.onButton(page.context, c.button, page.values));
    EXPECT_EQ(page.values.at("cpscore_couleur_background").text, c.background) << c.button;
    EXPECT_EQ(page.values.at("cpscore_couleur_voie0").text, c.voice0) << c.button;
    EXPECT_EQ(page.values.at("cpscore_couleur_syntheseRepere").text, "rgb(255, 0, 0)");
    EXPECT_TRUE(page.values.changed("cpscore_couleur_texte"));
  }
  EXPECT_EQ(colourToString(user().colourbackground), "rgb(255, 255, 255)") << "no record change before OK";
  EXPECT_TRUE(page.page.onButton(page.context, "Noir", page.values));
  Colour* const voice = &user().colourvoice[0];
  page.save();
  EXPECT_EQ(colourToString(user().colourbackground), "rgb(0, 0, 0)");
  EXPECT_EQ(colourToString(user().colourtext), "rgb(255, 255, 255)");
  EXPECT_EQ(&user().colourvoice[0], voice);
  EXPECT_EQ(colourToString(user().colourvoice[0]), "rgb(80, 80, 80)");

  // An unset colour stays unset until one is picked.
  user().colourline = Colour{};
  open(pageScoreColours).save();
  EXPECT_FALSE(user().colourline.set);
}

TEST_F(UserPages, TheVoicePageWritesNothing) {
  user().transpose = 4;
  Opened page = open(pageTrackHandling);
  EXPECT_TRUE(page.page.controls.empty());
  EXPECT_FALSE(page.page.fill);
  page.values["cbvaleur"].number = 9;
  page.values.markChanged("cbvaleur");
  page.save();
  EXPECT_EQ(user().transpose, 4);
}

namespace {
// One field of the user record as a page shows it, whatever its width.
struct UserField {
  PanelPageType page;
  const char* control;
  std::function<void(TavuUtilisateur&, int)> set;
  std::function<int(const TavuUtilisateur&)> get;
  int value;  // what the field is set to; a box's field is a flag
};
template <typename T>
UserField userField(PanelPageType page, const char* control, T TavuUtilisateur::*field, int value) {
  return {page, control, [field](TavuUtilisateur& user, int v) { user.*field = static_cast<T>(v); },
          [field](const TavuUtilisateur& user) { return static_cast<int>(user.*field); }, value};
}
}  // namespace

// Each field alone set: the page shows it in its own control and no other,
// and the save writes it to its own field and no other.
TEST_F(UserPages, TheInterpretationAndTempoPagesCarryEachFieldInItsOwnControl) {
  const UserField fields[] = {
      userField(pageInterpretation, "cbinterpreteNuanceTexte", &TavuUtilisateur::playtextvolume, 17),
      userField(pageInterpretation, "cbAntiparasite", &TavuUtilisateur::mindelay, 23),
      userField(pageInterpretation, "cbinterpretePedale", &TavuUtilisateur::playpedal, 1),
      userField(pageInterpretation, "cboffselecteur", &TavuUtilisateur::offselecteur, 1),
      userField(pageInterpretation, "cbmodealterne", &TavuUtilisateur::switchMode, 1),
      userField(pageInterpretation, "cbstopoff", &TavuUtilisateur::offoff, 1),
      userField(pageInterpretation, "cbinterpreteAccord", &TavuUtilisateur::playchord, 1),
      userField(pageInterpretation, "cbnoteon_only", &TavuUtilisateur::noteononly, 1),
      userField(pageTempo, "cbvolumeTempo", &TavuUtilisateur::volumetempo, 1),
  };
  for (const UserField& set : fields) {
    SCOPED_TRACE(set.control);
    for (const UserField& field : fields)
      if (field.page == set.page) field.set(user(), &field == &set ? set.value : 0);
    Opened page = open(set.page);
    for (const UserField& field : fields)
      if (field.page == set.page)
        EXPECT_EQ(page.values.at(field.control).number, &field == &set ? set.value : 0) << field.control;
    // The record turned the other way, so that only the save can mend it.
    for (const UserField& field : fields)
      if (field.page == set.page) field.set(user(), &field == &set ? 0 : field.value);
    page.save();
    for (const UserField& field : fields)
      if (field.page == set.page) EXPECT_EQ(field.get(user()), &field == &set ? set.value : 0) << field.control;
  }
}

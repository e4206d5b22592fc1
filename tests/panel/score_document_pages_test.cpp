// The pages of the score as a whole without a display: the play order as
// two lists and two buttons, the voice and the staff of each track, and the
// score's texts and defaults.

#include "panel/score_document_pages.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/records/document_kind.h"
#include "engine/records/partition.h"
#include "engine/solution.h"
#include "panel/page_registry.h"
#include "tests/support/solution_fixture.h"

namespace {
using Lines = std::vector<std::string>;

class ScoreDocumentPages : public SolutionTest {
 protected:
  ScoreDocumentPages() {
    choices = makePanelChoices();
    refillTrackChoices(choices);
  }
  PageContext context() { return {&score(), 0, scoreDocument, &choices}; }
  PageValues fill(PanelPageType type) { return fillPageValues(describePage(type, context()), context()); }
  SaveEffects save(PanelPageType type, const PageValues& values) {
    SaveEffects effects;
    EXPECT_TRUE(describePage(type, context()).save(context(), values, effects));
    return effects;
  }
  bool press(PageValues& values, const std::string& button, std::string* notice = nullptr) {
    PageContext page = context();
    page.helpMessage = notice;
    return describePage(pageSystemsOrder, page).onButton(page, button, values);
  }
  // Systems named as given before the end marker, and the play order.
  void makeScore(const Lines& names, const std::vector<int>& order) {
    for (const std::string& name : names) insertSystemRecord(score().systems, score().order, nullptr, -1)->name = name;
    OrderSystem& play = score().order;
    play.count = 0;
    for (int system : order) play.system[play.count++] = system;
    play.system[play.count++] = score().systems.count() - 1;
  }
  std::vector<int> playOrder() {
    return std::vector<int>(score().order.system.begin(), score().order.system.begin() + score().order.count);
  }
  PanelChoices choices;
};
}  // namespace

// The two lists show the systems but the end marker, and the play order
// with its end line; a confirmation as it stands keeps every entry, a
// system played twice included.
TEST_F(ScoreDocumentPages, ThePlayOrderShowsAndSavesAsItIs) {
  struct Case {
    const char* name;
    Lines systems;
    std::vector<int> order;
    Lines available, ordered;
  };
  const Case cases[] = {
      {"only the end marker", {}, {}, {}, {" "}},
      {"a system twice", {"A", "B", "C"}, {1, 0, 1}, {"(1) A", "(2) B", "(3) C"}, {"(2) B", "(1) A", "(2) B", " "}},
      {"a system left out", {"intro", "(x)"}, {1}, {"(1) intro", "(2) (x)"}, {"(2) (x)", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    currentSolution->score = std::make_unique<TavuPartition>();
    makeScore(c.systems, c.order);
    const std::vector<int> before = playOrder();
    const PageValues values = fill(pageSystemsOrder);
    EXPECT_EQ(values.at("lbSysteme").items, c.available);
    EXPECT_EQ(values.at("lbOrdre").items, c.ordered);
    save(pageSystemsOrder, values);
    EXPECT_EQ(playOrder(), before);
  }
}

// The buttons edit the order's lines only: ">>" inserts the picked systems
// before the first picked line of the order (or the end line), each at the
// same place; "<<" takes the picked lines out but the end line.
TEST_F(ScoreDocumentPages, TheButtonsMoveSystemsIntoAndOutOfTheOrder) {
  makeScore({"A", "B", "C"}, {0, 1});
  struct Case {
    const char* name;
    const char* button;
    std::vector<int> availablePicks, orderPicks;
    bool changed;
    Lines ordered;
    std::vector<int> orderPicksAfter;
    std::vector<int> saved;
  };
  const char* add = "ajouteSysteme";
  const char* remove = "retireSysteme";
  const Case cases[] = {
      {"three added at the end",
       add,
       {0, 1, 2},
       {},
       true,
       {"(1) A", "(2) B", "(3) C", "(2) B", "(1) A", " "},
       {},
       {0, 1, 2, 1, 0, 3}},
      {"added before the first picked line",
       add,
       {2},
       {2, 1},
       true,
       {"(1) A", "(3) C", "(2) B", " "},
       {3, 2},
       {0, 2, 1, 3}},
      {"the end line picked", add, {1}, {2}, true, {"(1) A", "(2) B", "(2) B", " "}, {3}, {0, 1, 1, 3}},
      {"nothing picked to add", add, {}, {0}, false, {"(1) A", "(2) B", " "}, {0}, {0, 1, 3}},
      {"removed but the end line", remove, {}, {0, 2}, true, {"(2) B", " "}, {1}, {1, 3}},
      {"only the end line", remove, {0}, {2}, false, {"(1) A", "(2) B", " "}, {2}, {0, 1, 3}},
      {"nothing picked to remove", remove, {0}, {}, false, {"(1) A", "(2) B", " "}, {}, {0, 1, 3}},
      {"every line removed", remove, {}, {1, 0}, true, {" "}, {}, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageValues values = fill(pageSystemsOrder);
    values["lbSysteme"].picks = c.availablePicks;
    values["lbOrdre"].picks = c.orderPicks;
    EXPECT_EQ(press(values, c.button), c.changed);
    EXPECT_EQ(values.at("lbOrdre").items, c.ordered);
    EXPECT_EQ(values.at("lbOrdre").picks, c.orderPicksAfter);
    EXPECT_EQ(values.at("lbSysteme").picks, c.availablePicks) << "the picked systems stay picked";
    const OrderSystem kept = score().order;
    save(pageSystemsOrder, values);
    EXPECT_EQ(playOrder(), c.saved);
    score().order = kept;
  }
}

// The play order holds at most as many entries as a score has room for
// systems, its end marker the last; ">>" adds no more than fit, and a save
// keeps only lines that name a system of the score.
TEST_F(ScoreDocumentPages, ThePlayOrderKeepsWithinItsRoomAndItsSystems) {
  makeScore({"A", "B"}, {});
  PageValues values = fill(pageSystemsOrder);
  values["lbSysteme"].picks = {0, 1};
  for (int press_ = 0; press_ < kMaxSystems; ++press_) press(values, "ajouteSysteme");
  ASSERT_EQ(values.at("lbOrdre").items.size(), static_cast<std::size_t>(kMaxSystems));
  EXPECT_EQ(values.at("lbOrdre").items.back(), " ");
  std::string notice;
  EXPECT_FALSE(press(values, "ajouteSysteme", &notice)) << "a full order takes nothing";
  EXPECT_EQ(notice, "L'enchainement est plein : il ne peut contenir plus de 63 systemes.") << "and says why";
  save(pageSystemsOrder, values);
  ASSERT_EQ(score().order.count, kMaxSystems);
  EXPECT_EQ(score().order.system[kMaxSystems - 1], 2) << "the end marker";

  values["lbOrdre"].items = {"(2) B", "(7) gone", "(0) none", "no number", "(1) A", " "};
  save(pageSystemsOrder, values);
  EXPECT_EQ(playOrder(), (std::vector<int>{1, 0, 2}));
}

// Each track's voice and staff, and each voice's mode and staff's clef, as
// their lists show them: none is the empty first entry; a value read from a
// document that no entry shows is shown as the first entry and kept until
// the user picks one.
TEST_F(ScoreDocumentPages, TracksShowTheirVoiceAndStaffAndSaveThem) {
  score().trackNames[3] = "Bass & drums";
  score().voice[0] = -1;
  score().voice[1] = 2;
  score().voice[2] = 7;
  score().playmode = {0, 1, 5, 1};
  score().display[0] = -1;
  score().display[1] = 5;
  score().display[2] = 9;
  score().staffmode = {8, 12};
  score().keyshift = {150, -3};

  PageValues voices = fill(pageVoices);
  EXPECT_EQ(voices.at("NameScore0").text, "Piste 0") << "unnamed tracks count from 0";
  EXPECT_EQ(voices.at("NameScore15").text, "Piste 15");
  EXPECT_EQ(voices.at("NameScore3").text, "Bass & drums");
  EXPECT_EQ(voices.at("Voie3").text, "Voie 4");
  EXPECT_EQ(voices.at("cbvoie0").text, "");
  EXPECT_EQ(voices.at("cbvoie1").text, "voie 3");
  EXPECT_EQ(voices.at("cbvoie2").text, "");
  EXPECT_EQ(voices.at("cbvoiemode0").text, "Non interpretee");
  EXPECT_EQ(voices.at("cbvoiemode2").text, "Non interpretee");
  save(pageVoices, voices);
  EXPECT_EQ(score().voice[0], -1);
  EXPECT_EQ(score().voice[1], 2);
  EXPECT_EQ(score().voice[2], 7) << "a stray voice kept";
  EXPECT_EQ(score().playmode, (std::array<int, 4>{0, 1, 5, 1}));
  voices["cbvoie1"].text = "";
  voices.markChanged("cbvoie1");
  voices["cbvoie2"].text = "voie 1";
  voices.markChanged("cbvoie2");
  voices["cbvoiemode2"].text = "Complete";
  voices.markChanged("cbvoiemode2");
  save(pageVoices, voices);
  EXPECT_EQ(score().voice[1], -1);
  EXPECT_EQ(score().voice[2], 0);
  EXPECT_EQ(score().playmode[2], 1);

  PageValues staves = fill(pageStaves);
  EXPECT_EQ(staves.at("NameScore3").text, "Bass & drums");
  EXPECT_EQ(staves.at("Portee1").text, "Portee 2");
  EXPECT_EQ(staves.at("cbvoir0").text, "");
  EXPECT_EQ(staves.at("cbvoir1").text, "portee 2 basse");
  EXPECT_EQ(staves.at("cbvoir2").text, "");
  EXPECT_EQ(staves.at("cbvoirmode0").text, "Tablature 6 lignes");
  EXPECT_EQ(staves.at("cbvoirmode1").text, "Clef de Sol");
  EXPECT_EQ(staves.at("cbtransposition0").number, 100) << "held to the spin's range";
  EXPECT_EQ(staves.at("cbtransposition1").number, -3);
  save(pageStaves, staves);
  EXPECT_EQ(score().display[1], 5);
  EXPECT_EQ(score().display[2], 9) << "a stray staff kept";
  EXPECT_EQ(score().staffmode, (std::array<int, 2>{8, 12}));
  EXPECT_EQ(score().keyshift, (std::array<int, 2>{100, -3}));
  staves["cbvoir0"].text = "portee 1";
  staves.markChanged("cbvoir0");
  staves["cbvoir1"].text = "";
  staves.markChanged("cbvoir1");
  staves["cbvoirmode1"].text = "Clef d'Ut";
  staves.markChanged("cbvoirmode1");
  staves["cbtransposition1"].number = -100;
  save(pageStaves, staves);
  EXPECT_EQ(score().display[0], 0);
  EXPECT_EQ(score().display[1], -1);
  EXPECT_EQ(score().staffmode[1], 2);
  EXPECT_EQ(score().keyshift[1], -100);
}

// The score's name, texts and defaults: an inherited value shows the
// effective one, and the name becomes the item's text only when there is
// one.
TEST_F(ScoreDocumentPages, TheScoreInformationSavesItsTextsAndDefaults) {
  score().name = "Sonata";
  score().composer = "Someone";
  score().copyright = "(c) 100%";
  score().info = "first line";
  score().params.vol = {90, -1};
  score().params.chan = {4, 9};
  PageValues values = fill(pageScoreInfo);
  EXPECT_EQ(values.at("name").text, "Sonata");
  EXPECT_EQ(values.at("Compositeur").text, "Someone");
  EXPECT_EQ(values.at("Copyright").text, "(c) 100%");
  EXPECT_EQ(values.at("Commentaire").text, "first line");
  EXPECT_TRUE(values.ticked("cxDefaultVol"));
  EXPECT_EQ(values.at("cbDefaultVol").number, 90);
  EXPECT_FALSE(values.at("cbDefaultVol").enabled);
  EXPECT_EQ(values.at("defaultOut").number, 10);

  values["name"].text = "";
  values["Compositeur"].text = "Other %s";
  values["Commentaire"].text = "";
  values["cxDefaultVol"].number = 0;
  values["defaultOut"].number = 16;
  const SaveEffects effects = save(pageScoreInfo, values);
  EXPECT_FALSE(effects.itemLabel) << "an empty name leaves the label";
  EXPECT_EQ(score().name, "");
  EXPECT_EQ(score().composer, "Other %s");
  EXPECT_EQ(score().copyright, "(c) 100%");
  EXPECT_EQ(score().info, "");
  EXPECT_EQ(score().params.vol.own, 90);
  EXPECT_EQ(score().params.chan.own, 15);

  values["name"].text = "Suite";
  EXPECT_EQ(save(pageScoreInfo, values).itemLabel, "Suite");
}

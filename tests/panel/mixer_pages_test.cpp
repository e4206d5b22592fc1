// The mixer and track-names pages without a display: the mixer's fills
// show the volumes or, on "Annuler", the backup that its live call writes
// back; its live calls write only the volumes the user set; OK keeps a
// volume no slider can show and renews the backup. The names page works
// on the document the page was opened for.

#include "panel/mixer_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/records/document_kind.h"
#include "engine/records/partition.h"
#include "engine/records/translateur.h"
#include "engine/records/utilisateur.h"
#include "panel/page_description.h"
#include "tests/support/solution_fixture.h"

namespace {
class MixerPage : public SolutionTest {
 protected:
  MixerPage() : choices(makePanelChoices()) {}
  PageContext context(bool fresh) {
    PageContext c{&user(), 0, userDocument, &choices};
    c.fresh = fresh;
    return c;
  }
  PageValues fill(bool fresh) { return fillPageValues(page, context(fresh)); }
  // What the panel does after a fill: the live hook hears what is shown.
  void hearFill(const PageValues& shown) { slide(shown, kMasterSlider); }
  void slide(const PageValues& shown, const std::string& slider) {
    PageContext c = context(false);
    c.shown = &shown;
    page.onSlide(c, slider, shown.at(slider).number);
  }
  // The user moves a slider: it shows the value and counts as changed.
  static void move(PageValues& values, const std::string& slider, int value) {
    values[slider].number = value;
    values.markChanged(slider);
  }
  bool save(const PageValues& values) {
    SaveEffects effects;
    return page.save(context(false), values, effects);
  }

  PanelChoices choices;
  PageDescription page = mixerPage();
};
}  // namespace

TEST_F(MixerPage, TheSlidersShowTheVolumesAndTheLabelsTheTrackNames) {
  user().trackVolume[3] = 100;
  user().trackVolume[4] = 300;  // from a damaged file
  user().maitre = 20;
  user().resetmixer = 0;
  translator().trackNames[1] = "Basse";
  score().trackNames[1] = "Cb";
  score().trackNames[2] = "Violon";
  const PageValues values = fill(true);
  EXPECT_EQ(values.at(mixerSliderName(3)).number, 100);
  EXPECT_EQ(values.at(mixerSliderName(4)).number, 127);
  EXPECT_EQ(values.at(mixerSliderName(0)).number, 64);
  EXPECT_EQ(values.at(kMasterSlider).number, 20);
  EXPECT_FALSE(values.ticked(kResetMixerBox));
  EXPECT_EQ(values.at("NamePiste0").text, "Piste 1");
  EXPECT_EQ(values.at("NamePiste1").text, "Basse Cb");
  EXPECT_EQ(values.at("NamePiste2").text, "Violon");
}

TEST_F(MixerPage, AMoveWritesOnlyTheVolumesTheUserSetAndAnnulerWritesBackTheOpening) {
  user().trackVolume[3] = 40;
  user().trackVolume[4] = 300;
  user().maitre = 50;
  user().resetmixer = 0;
  PageValues values = fill(true);
  hearFill(values);
  EXPECT_EQ(user().trackVolume[4], 300) << "a fresh fill writes nothing";

  move(values, mixerSliderName(3), 100);
  values[kResetMixerBox].number = 1;
  values.markChanged(kResetMixerBox);
  user().trackVolume[5] = 90;  // the engine, meanwhile
  slide(values, mixerSliderName(3));
  EXPECT_EQ(user().trackVolume[3], 100);
  EXPECT_EQ(user().trackVolume[4], 300);
  EXPECT_EQ(user().trackVolume[5], 90);
  EXPECT_EQ(user().resetmixer, 0) << "a move writes only the volumes";

  move(values, kMasterSlider, 10);
  slide(values, kMasterSlider);
  EXPECT_EQ(user().maitre, 10);

  // "Annuler": the backup of the opening is shown, then written back.
  const PageValues cancelled = fill(false);
  EXPECT_EQ(cancelled.at(mixerSliderName(3)).number, 40);
  EXPECT_EQ(cancelled.at(kMasterSlider).number, 50);
  EXPECT_EQ(user().trackVolume[3], 100) << "a fill writes no record";
  hearFill(cancelled);
  EXPECT_EQ(user().trackVolume[3], 40);
  EXPECT_EQ(user().trackVolume[4], 300);
  EXPECT_EQ(user().trackVolume[5], 64);
  EXPECT_EQ(user().maitre, 50);
  // Heard once: a later call with nothing moved writes nothing.
  user().trackVolume[6] = 7;
  hearFill(cancelled);
  EXPECT_EQ(user().trackVolume[6], 7);
}

TEST_F(MixerPage, OkSavesEverythingKeepsWhatNoSliderShowsAndRenewsTheBackup) {
  user().trackVolume[4] = 300;
  user().resetmixer = 0;
  PageValues values = fill(true);
  move(values, mixerSliderName(2), 30);
  move(values, kMasterSlider, 90);
  values[kResetMixerBox].number = 1;
  ASSERT_TRUE(save(values));
  EXPECT_EQ(user().trackVolume[2], 30);
  EXPECT_EQ(user().trackVolume[4], 300);
  EXPECT_EQ(user().maitre, 90);
  EXPECT_EQ(user().resetmixer, 1);

  // A move after OK, then "Annuler": back to what OK saved.
  PageValues after = fill(false);
  hearFill(after);
  move(after, mixerSliderName(2), 110);
  slide(after, mixerSliderName(2));
  ASSERT_EQ(user().trackVolume[2], 110);
  hearFill(fill(false));
  EXPECT_EQ(user().trackVolume[2], 30);
  EXPECT_EQ(user().trackVolume[4], 300);
  EXPECT_EQ(user().maitre, 90);

  // The user moving the slider of a value it cannot show saves the move.
  PageValues moved = fill(false);
  move(moved, mixerSliderName(4), 127);
  ASSERT_TRUE(save(moved));
  EXPECT_EQ(user().trackVolume[4], 127);
}

TEST_F(MixerPage, NeutralAndPropagateSetEverySliderWithoutWritingUntilAMove) {
  for (const char* button : {kNeutralButton, kPropagateButton}) {
    SCOPED_TRACE(button);
    user().trackVolume[7] = 20;
    user().maitre = 100;
    PageValues values = fill(true);
    PageContext c = context(false);
    ASSERT_TRUE(page.onButton(c, button, values));
    for (int track = 0; track < kMixerTracks; ++track) EXPECT_EQ(values.at(mixerSliderName(track)).number, 64);
    EXPECT_EQ(values.at(kMasterSlider).number, 64);
    EXPECT_EQ(user().trackVolume[7], 20);
    move(values, mixerSliderName(0), 64);
    slide(values, mixerSliderName(0));
    EXPECT_EQ(user().trackVolume[7], 64);
    EXPECT_EQ(user().maitre, 64);
  }
}

TEST_F(MixerPage, TheTrackNamesPageWorksOnTheDocumentItWasOpenedFor) {
  const PageDescription names = trackNamesPage();
  EXPECT_EQ(names.controls[0].label, "Nom piste 1");
  EXPECT_EQ(names.controls[1].name, "Name0");
  EXPECT_EQ(names.controls[31].name, "Name15");
  EXPECT_EQ(names.controls[31].id, 2041);
  translator().trackNames[2] = "Alto";
  score().trackNames[2] = "Viola";
  const struct {
    int kind;
    void* record;
    const char* shown;
  } cases[] = {{translatorDocument, &translator(), "Alto"}, {scoreDocument, &score(), "Viola"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const PageContext context{c.record, 0, c.kind, &choices};
    PageValues values = fillPageValues(names, context);
    EXPECT_EQ(values.at("Name2").text, c.shown);
    values["Name5"].text = std::string("Cor ") + c.shown;
    SaveEffects effects;
    ASSERT_TRUE(names.save(context, values, effects));
  }
  EXPECT_EQ(translator().trackNames[5], "Cor Alto");
  EXPECT_EQ(score().trackNames[5], "Cor Viola");
  EXPECT_EQ(translator().trackNames[2], "Alto");
}

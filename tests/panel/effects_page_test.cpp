// The reverb and chorus page without a display: what its sliders show of
// the hardware record, what OK writes back (and keeps where a slider cannot
// show the stored value), the sliders a box greys, and the "Defaut" button
// that writes the record at once.

#include "panel/effects_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "panel/page_description.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {
// The names are grouped by effect because a box enables or greys its whole group at once.
const char* const kReverbSliders[] = {"cbreverb_InGain", "cbreverb_ReverbMix", "cbreverb_ReverbTime",
                                      "cbreverb_HighFreqRTRatio"};
const char* const kChorusSliders[] = {"cbchorus_WetDryMix", "cbchorus_Depth", "cbchorus_Feedback", "cbchorus_Frequency",
                                      "cbchorus_Waveform",  "cbchorus_Delay", "cbchorus_Phase"};

// Holds one page and its choices for the whole test, so fill, box, button and save all act on the
// same description and the same hardware record. Nothing reaches that record until save() or the
// button handler runs.
class EffectsPage : public SolutionTest {
 protected:
  EffectsPage() : choices(makePanelChoices()) {}
  PageContext context() { return {&hardware(), 0, hardwareDocument, &choices}; }
  PageValues fill() { return fillPageValues(page, context()); }
  bool save(const PageValues& values, SaveEffects& effects) { return page.save(context(), values, effects); }
  // Starts with the reverb on and the chorus off, so the two groups of sliders begin in opposite
  // states and a mix-up between them shows. The values the tests pass all lie within the sliders'
  // ranges, so a fill shows them unchanged.
  void setAll(int reverbTime, int ratio, int feedback) {
    TavuMateriel& hw = hardware();
    hw.reverb = 1;
    hw.reverb_InGain = -12;
    hw.reverb_ReverbMix = -3;
    hw.reverb_ReverbTime = reverbTime;
    hw.reverb_HighFreqRTRatio = ratio;
    hw.chorus = 0;
    hw.chorus_WetDryMix = 40;
    hw.chorus_Depth = 30;
    hw.chorus_Feedback = feedback;
    hw.chorus_Frequency = 4;
    hw.chorus_Waveform = 0;
    hw.chorus_Delay = 12;
    hw.chorus_Phase = 3;
  }

  PanelChoices choices;
  PageDescription page = reverbChorusPage();
};
}  // namespace

TEST_F(EffectsPage, TheSlidersShowTheRecordAndAnEffectThatIsOffGreysItsOwn) {
  setAll(1200, 250, 20);
  const PageValues values = fill();
  EXPECT_TRUE(values.ticked("cxreverb"));
  EXPECT_FALSE(values.ticked("cxchorus"));
  const struct {
    const char* name;
    int shown;
  } cases[] = {{"cbreverb_InGain", -12},      {"cbreverb_ReverbMix", -3},
               {"cbreverb_ReverbTime", 1200}, {"cbreverb_HighFreqRTRatio", 250},
               {"cbchorus_WetDryMix", 40},    {"cbchorus_Depth", 30},
               {"cbchorus_Feedback", 20},     {"cbchorus_Frequency", 4},
               {"cbchorus_Waveform", 0},      {"cbchorus_Delay", 12},
               {"cbchorus_Phase", 3}};
  for (const auto& c : cases) EXPECT_EQ(values.at(c.name).number, c.shown) << c.name;
  for (const char* name : kReverbSliders) EXPECT_TRUE(values.at(name).enabled) << name;
  // Greyed sliders still show their stored numbers: the chorus values checked above come from an
  // effect that is off.
  for (const char* name : kChorusSliders) EXPECT_FALSE(values.at(name).enabled) << name;
}

TEST_F(EffectsPage, ABoxGreysOrFreesTheSlidersOfItsEffectOnly) {
  setAll(1200, 250, 20);
  PageValues values = fill();
  values["cxreverb"].number = 0;
  values["cxchorus"].number = 1;
  // The record still says reverb on and chorus off here, so the new greying can only come from the
  // boxes in the page values.
  page.onCheck(context(), values);
  for (const char* name : kReverbSliders) EXPECT_FALSE(values.at(name).enabled) << name;
  for (const char* name : kChorusSliders) EXPECT_TRUE(values.at(name).enabled) << name;
}

TEST_F(EffectsPage, OkWritesTheBoxesAndSlidersAndAsksForNoRestart) {
  setAll(1200, 250, 20);
  PageValues values = fill();
  // The two boxes are set without a change mark and are still expected in the record, whereas the
  // sliders below are marked one by one.
  values["cxreverb"].number = 0;
  values["cxchorus"].number = 1;
  const struct {
    const char* name;
    int value;
    // A pointer to the member lets one row drive both the edit and the check. Each value differs
    // from what setAll stored, so a slider that is not written, or is written to another field,
    // makes the test fail.
    int TavuMateriel::*field;
  } cases[] = {{"cbreverb_InGain", -40, &TavuMateriel::reverb_InGain},
               {"cbreverb_ReverbMix", -96, &TavuMateriel::reverb_ReverbMix},
               {"cbreverb_ReverbTime", 0, &TavuMateriel::reverb_ReverbTime},
               {"cbreverb_HighFreqRTRatio", 999, &TavuMateriel::reverb_HighFreqRTRatio},
               {"cbchorus_WetDryMix", 100, &TavuMateriel::chorus_WetDryMix},
               {"cbchorus_Depth", 0, &TavuMateriel::chorus_Depth},
               {"cbchorus_Feedback", 55, &TavuMateriel::chorus_Feedback},
               {"cbchorus_Frequency", 10, &TavuMateriel::chorus_Frequency},
               {"cbchorus_Waveform", 1, &TavuMateriel::chorus_Waveform},
               {"cbchorus_Delay", 20, &TavuMateriel::chorus_Delay},
               {"cbchorus_Phase", 0, &TavuMateriel::chorus_Phase}};
  for (const auto& c : cases) {
    values[c.name].number = c.value;
    values.markChanged(c.name);
  }
  SaveEffects effects;
  ASSERT_TRUE(save(values, effects));
  // The flag stays false although both boxes and all the sliders changed.
  EXPECT_FALSE(effects.hardwareChanged);
  EXPECT_EQ(hardware().reverb, 0);
  EXPECT_EQ(hardware().chorus, 1);
  for (const auto& c : cases) EXPECT_EQ(hardware().*c.field, c.value) << c.name;
}

// A document may hold what no slider offers (the default ratio 0 is one);
// a fill shows the nearer end, and OK keeps the stored value unless the
// user moved that slider.
TEST_F(EffectsPage, AStoredValueNoSliderShowsIsKeptUnlessItsSliderMoved) {
  // The shown column gives the end of the range nearest to the stored value: a ratio of 0 shows as
  // 1, a time of 5000 as 3000 and a gain of 6 as 0.
  const struct {
    const char* name;
    int TavuMateriel::*field;
    int stored, shown;
  } cases[] = {{"cbreverb_HighFreqRTRatio", &TavuMateriel::reverb_HighFreqRTRatio, 0, 1},
               {"cbreverb_ReverbTime", &TavuMateriel::reverb_ReverbTime, 5000, 3000},
               {"cbreverb_InGain", &TavuMateriel::reverb_InGain, 6, 0},
               {"cbchorus_Feedback", &TavuMateriel::chorus_Feedback, -50, 0},
               {"cbchorus_Phase", &TavuMateriel::chorus_Phase, 7, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole record is reset for each row, so the odd value of the previous row is gone before
    // the next one is stored.
    setAll(1200, 250, 20);
    hardware().*c.field = c.stored;
    PageValues values = fill();
    EXPECT_EQ(values.at(c.name).number, c.shown);
    SaveEffects effects;
    ASSERT_TRUE(save(values, effects));
    EXPECT_EQ(hardware().*c.field, c.stored) << "left alone";
    // Only the mark is added; the number stays as the fill left it. The mark therefore decides
    // whether save() writes, not a comparison of numbers: a stored time of 5000 survives the first
    // save and becomes 3000 at the second.
    values.markChanged(c.name);
    ASSERT_TRUE(save(values, effects));
    EXPECT_EQ(hardware().*c.field, c.shown) << "moved back onto the same place";
  }
}

// Before OK: "Annuler" then keeps the defaults. The boxes stay as the page
// shows them, whatever the record says.
TEST_F(EffectsPage, DefautWritesTheDefaultsIntoTheRecordAndLeavesTheBoxes) {
  LogCapture log;  // no output to hear it on
  setAll(1200, 250, 20);
  // Both effects are now on in the record, while the page is about to untick the reverb. The two
  // disagree on purpose, so the checks after the button can tell which of them it followed.
  hardware().chorus = 1;
  PageValues values = fill();
  values["cxreverb"].number = 0;
  page.onCheck(context(), values);
  // The handler answers false for a control that is not its own and must leave the record alone,
  // whereas true below means the press was dealt with.
  EXPECT_FALSE(page.onButton(context(), "elsewhere", values));
  EXPECT_EQ(hardware().reverb_ReverbTime, 1200) << "not its button";

  // No save follows: the defaults have to be in the record as soon as the handler returns.
  ASSERT_TRUE(page.onButton(context(), "bprogasio", values));
  const TavuMateriel& hw = hardware();
  const int stored[] = {hw.reverb_InGain,    hw.reverb_ReverbMix, hw.reverb_ReverbTime, hw.reverb_HighFreqRTRatio,
                        hw.chorus_WetDryMix, hw.chorus_Depth,     hw.chorus_Feedback,   hw.chorus_Frequency,
                        hw.chorus_Waveform,  hw.chorus_Delay,     hw.chorus_Phase};
  // Listed in the same order as the stored values above. The comparison runs over the length of
  // the first array, so a field added there needs its default here too.
  const int defaults[] = {0, 0, 500, 0, 50, 25, 0, 0, 1, 0, 1};
  EXPECT_TRUE(std::equal(std::begin(stored), std::end(stored), std::begin(defaults)));
  EXPECT_EQ(hw.reverb, 1) << "the record's boxes stay";
  EXPECT_EQ(hw.chorus, 1);
  EXPECT_FALSE(values.ticked("cxreverb")) << "the page's boxes stay";
  EXPECT_TRUE(values.ticked("cxchorus"));
  // The greying follows the page's boxes: the reverb sliders stay grey although the record has the
  // reverb on.
  EXPECT_FALSE(values.at("cbreverb_InGain").enabled);
  EXPECT_TRUE(values.at("cbchorus_Depth").enabled);
  // The handler also refreshes the page values, so the sliders show the defaults without a new
  // fill.
  EXPECT_EQ(values.at("cbreverb_ReverbTime").number, 500);
  // The record now holds 0, as checked above, while the slider starts at 1. The two differ until
  // the user moves it.
  EXPECT_EQ(values.at("cbreverb_HighFreqRTRatio").number, 1) << "the nearest the slider offers";
  EXPECT_EQ(values.at("cbchorus_WetDryMix").number, 50);
  EXPECT_EQ(values.at("cbchorus_Phase").number, 1);
}

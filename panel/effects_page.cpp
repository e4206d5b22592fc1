/*
 * Builds the page that edits the reverb and chorus settings and lets them be heard while they
 * change. Two tables tie each slider to its record field, range and default, and the fill, save
 * and default-button code loops over them. Sound is driven from the values on the page rather than
 * from the record, so a slider is heard before anything is stored. Saving writes the record only,
 * since the output already has the settings. The default button is the exception: it writes the
 * record at once, then refreshes the page and both effects.
 */
#include "panel/effects_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/output_effects.h"
#include "engine/engine_locks.h"
#include "engine/records/materiel.h"
#include "panel/shared_controls.h"

namespace {
constexpr const char* kReverbBox = "cxreverb";
constexpr const char* kChorusBox = "cxchorus";
constexpr const char* kDefaultButton = "bprogasio";

// A value of the record on a slider, and what "Defaut" makes it.
struct EffectValue {
  // The control's key in PageValues as well as its name on the page, so it must be unique across
  // both tables.
  const char* name;
  int id;
  const char* label;
  const char* help;
  int min, max;
  // A pointer to member lets one loop read or write a different record field for each row.
  int TavuMateriel::*field;
  int byDefault;
};

// Both in the order the effect takes them.
const EffectValue kReverb[] = {
    {"cbreverb_InGain", 2174, "Gain Entree", "Gain de la reverberation. Comprise entre -96db et 0db.", -96, 0,
     &TavuMateriel::reverb_InGain, 0},
    {"cbreverb_ReverbMix", 2175, "Mixage", "Gain du mixage de la reverberation. Comprise entre -96db et 0db.", -96, 0,
     &TavuMateriel::reverb_ReverbMix, 0},
    {"cbreverb_ReverbTime", 2176, "Delai", "Delai de la reverberation. Comprise entre 1ms et 3 sec.", 0, 3000,
     &TavuMateriel::reverb_ReverbTime, 500},
    // Its default lies below what the slider offers: shown, heard as 1.
    {"cbreverb_HighFreqRTRatio", 2177, "Ratio HF", "Ratio des hautes frequences. Comprise entre 1 et 999 ppm.", 1, 999,
     &TavuMateriel::reverb_HighFreqRTRatio, 0},
};
// The positions count: hearChorus passes entries 0 to 6 as positional arguments. To move a slider
// on the page, change kChorusRows and leave this table as it is.
const EffectValue kChorus[] = {
    {"cbchorus_WetDryMix", 2179, "chorus Mixage", "Ratio du mixage du chorus. Comprise entre 0 et 100%.", 0, 100,
     &TavuMateriel::chorus_WetDryMix, 50},
    {"cbchorus_Depth", 2180, "chorus Profondeur LFO", "Profondeur du LFO du chorus. Comprise entre 0 et 100%.", 0, 100,
     &TavuMateriel::chorus_Depth, 25},
    {"cbchorus_Feedback", 2181, "chorus Retour", "Retour du chorus en entree. Comprise entre 0 et 100%.", 0, 100,
     &TavuMateriel::chorus_Feedback, 0},
    {"cbchorus_Frequency", 2182, "chorus Frequence LFO", "Frequence du LFO. Comprise entre 0 et 10.", 0, 10,
     &TavuMateriel::chorus_Frequency, 0},
    {"cbchorus_Waveform", 2183, "chorus forme LFO",
     "Forme du LFO du chorus. Comprise entre une forme triangulaire et sinusoidale.", 0, 1,
     &TavuMateriel::chorus_Waveform, 1},
    {"cbchorus_Delay", 2184, "chorus Delai", "Delai du chorus. Comprise entre 0 et 20ms.", 0, 20,
     &TavuMateriel::chorus_Delay, 0},
    {"cbchorus_Phase", 2185, "chorus dephasage LFO",
     "Dephasage du LFO du chorus entre le canal gauche et droit. Comprise entre -180 et +180 degres.", 0, 4,
     &TavuMateriel::chorus_Phase, 1},
};
// The chorus on the page: the delay comes before the waveform there.
constexpr int kChorusRows[] = {0, 1, 2, 3, 5, 4, 6};

// The context carries an untyped record, so this page must be opened on a TavuMateriel.
TavuMateriel& hardwareOf(const PageContext& context) { return *static_cast<TavuMateriel*>(context.record); }

std::string labelName(const EffectValue& value) { return "label:" + std::string(value.label); }

template <std::size_t N>
bool isOneOf(const EffectValue (&values)[N], const std::string& name) {
  // Comparing a std::string with the table's char pointer compares the text, not the address.
  return std::any_of(std::begin(values), std::end(values), [&](const EffectValue& v) { return name == v.name; });
}

// What a slider shows of a value: the nearer end of its range.
int shownOn(const EffectValue& value, int number) { return std::clamp(number, value.min, value.max); }

void showValues(PageValues& values, const TavuMateriel& hw) {
  // Only the page gets the clamped number; the record is const here. A stored
  // reverb_HighFreqRTRatio of 0 shows as 1 while the field stays 0.
  for (const EffectValue& value : kReverb) values[value.name].number = shownOn(value, hw.*value.field);
  for (const EffectValue& value : kChorus) values[value.name].number = shownOn(value, hw.*value.field);
}

void followBoxes(PageValues& values) {
  // Sliders can be moved only while their effect's box is ticked. The box values must already be
  // in place, which is why fill sets them first.
  for (const EffectValue& value : kReverb) values[value.name].enabled = values.ticked(kReverbBox);
  for (const EffectValue& value : kChorus) values[value.name].enabled = values.ticked(kChorusBox);
}

// Uses at, so the control must already have a value; unlike the bracket form used when filling, it
// cannot add one.
int sliderValue(const PageValues& values, const EffectValue& value) { return values.at(value.name).number; }

// Outside the engine lock: what the page shows goes to the output.
void hearReverb(const PageValues& values) {
  // An unticked box takes the effect off the output instead of applying it with neutral values.
  if (!values.ticked(kReverbBox)) {
    removeReverb();
    return;
  }
  // The argument order is the table order: input gain, mix, time, then high-frequency ratio.
  applyReverb(sliderValue(values, kReverb[0]), sliderValue(values, kReverb[1]), sliderValue(values, kReverb[2]),
              sliderValue(values, kReverb[3]));
}

void hearChorus(const PageValues& values) {
  if (!values.ticked(kChorusBox)) {
    removeChorus();
    return;
  }
  applyChorus(sliderValue(values, kChorus[0]), sliderValue(values, kChorus[1]), sliderValue(values, kChorus[2]),
              sliderValue(values, kChorus[3]), sliderValue(values, kChorus[4]), sliderValue(values, kChorus[5]),
              sliderValue(values, kChorus[6]));
}

// A stored value the slider cannot show stays unless the user moved it.
int kept(const PageValues& values, const EffectValue& value, int stored) {
  // With a range of 1 to 999, a stored 0 shows as 1. If the slider was not moved, 0 is returned
  // and the record keeps it; if it was moved to 40, 40 is stored. A stored value within the range
  // takes the slider's number either way.
  if (!values.changed(value.name) && (stored < value.min || stored > value.max)) return stored;
  return sliderValue(values, value);
}

ControlSpec sliderSpec(const EffectValue& value) {
  return focused({value.name, value.id, ControlKind::slider, "", value.help, value.min, value.max});
}

ControlSpec boxSpec(const char* name, int id, const char* label, const char* help) {
  ControlSpec box = focused(checkSpec(name, id, label, help));
  // Its state and the sliders under it are heard after every fill too.
  box.live = true;
  return box;
}
}  // namespace

PageDescription reverbChorusPage() {
  PageDescription page;
  page.type = pageReverbChorus;
  page.controls.push_back(
      boxSpec(kReverbBox, 2173, "Reverberation", "Met en place un effet de reverberation sur la sortie audio."));
  page.controls.push_back({kDefaultButton, 2187, ControlKind::button, "Defaut",
                           "Remet les reglages par defaut de la reverberation et du chorus."});
  for (const EffectValue& value : kReverb) {
    page.controls.push_back(labelSpec(value.label));
    page.controls.push_back(sliderSpec(value));
  }
  page.controls.push_back(boxSpec(kChorusBox, 2178, "Chorus", "Met en place un effet de chorus sur la sortie audio."));
  // Controls are added in page order, so row 4 adds the delay (entry 5) and row 5 the waveform
  // (entry 4).
  for (int row : kChorusRows) {
    page.controls.push_back(labelSpec(kChorus[row].label));
    page.controls.push_back(sliderSpec(kChorus[row]));
  }

  PageGrid reverb;
  reverb.columns = 4;
  // Columns 1 and 3, counted from zero, hold the sliders and take the spare width; the labels keep
  // theirs.
  reverb.growable = {1, 3};
  reverb.rows = {{kReverbBox, "", "", kDefaultButton},
                 {labelName(kReverb[0]), kReverb[0].name, labelName(kReverb[1]), kReverb[1].name},
                 {labelName(kReverb[2]), kReverb[2].name, labelName(kReverb[3]), kReverb[3].name}};
  PageGrid chorus;
  chorus.columns = 4;
  chorus.growable = {1, 3};
  chorus.rows = {{kChorusBox, "", "", ""}};
  // Two sliders go on each grid row, four cells in all. Seven entries give rows starting at 0, 2,
  // 4 and 6.
  for (std::size_t i = 0; i < std::size(kChorusRows); i += 2) {
    std::vector<std::string> row;
    for (std::size_t j = i; j < i + 2; ++j) {
      if (j < std::size(kChorusRows)) {
        row.push_back(labelName(kChorus[kChorusRows[j]]));
        row.push_back(kChorus[kChorusRows[j]].name);
      } else {
        // The last row has only the phase slider, so two empty cells complete its four columns.
        row.insert(row.end(), {"", ""});
      }
    }
    chorus.rows.push_back(row);
  }
  page.grids = {reverb, chorus};

  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuMateriel& hw = hardwareOf(context);
    values[kReverbBox].number = hw.reverb != 0;
    values[kChorusBox].number = hw.chorus != 0;
    // The ticks are set above because followBoxes, called last, reads them to enable the sliders.
    showValues(values, hw);
    followBoxes(values);
  };
  // Heard already; the devices need no restart for it.
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuMateriel& hw = hardwareOf(context);
    hw.reverb = values.ticked(kReverbBox) ? 1 : 0;
    // The old field value is passed in so that kept can return it when the slider could not show
    // it.
    for (const EffectValue& value : kReverb) hw.*value.field = kept(values, value, hw.*value.field);
    hw.chorus = values.ticked(kChorusBox) ? 1 : 0;
    for (const EffectValue& value : kChorus) hw.*value.field = kept(values, value, hw.*value.field);
    return true;
  };
  page.onCheck = [](const PageContext&, PageValues& values) { followBoxes(values); };
  page.onSlide = [](const PageContext& context, const std::string& control, int) {
    // Without a shown page there are no values to play from.
    if (!context.shown) return;
    // Moving one slider reapplies its whole effect, as applyReverb takes all four values together.
    // The box's own name is accepted too, so ticking or unticking it can start or remove the
    // effect.
    if (control == kReverbBox || isOneOf(kReverb, control)) hearReverb(*context.shown);
    if (control == kChorusBox || isOneOf(kChorus, control)) hearChorus(*context.shown);
  };
  // Straight into the record, so that "Annuler" keeps the defaults; the
  // boxes stay as the user set them.
  page.onButton = [](const PageContext& context, const std::string& button, PageValues& values) {
    if (button != kDefaultButton) return false;
    TavuMateriel& hw = hardwareOf(context);
    // All the fields change under one lock, which is released before the page and the output are
    // updated, because the hear functions are meant to run outside it.
    lockEngine();
    for (const EffectValue& value : kReverb) hw.*value.field = value.byDefault;
    for (const EffectValue& value : kChorus) hw.*value.field = value.byDefault;
    unlockEngine(false, false);
    // The page has to be refreshed before the effects are heard, since hearReverb and hearChorus
    // read the sliders and not the record.
    showValues(values, hw);
    followBoxes(values);
    hearReverb(values);
    hearChorus(values);
    return true;
  };
  return page;
}

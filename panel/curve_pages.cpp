/*
 * Describes two panel pages as controls, layout and callbacks that load and store a record. One
 * picks four curves for the hardware record, the other edits a curve of nine points. The callbacks
 * capture nothing: they reach the record through the context and the shown state through
 * PageValues, keyed by control name. A curve slider has a shown number and an exact position that
 * may lie outside 0 to 127; linked moves build on the exact positions, the drawing on the numbers.
 * Edits wait in PageValues until save, except the abscissae of a ready-made curve.
 */
#include "panel/curve_pages.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/status_message.h"
#include "panel/shared_controls.h"

namespace {
constexpr int kPoints = 9;
constexpr int kTop = 127;

// The values are positions in the link control's entries, so both must keep the same order.
enum LinkMode { independent = 0, elastic = 1, linked = 2 };

// The cast is unchecked, so the context must carry the record type its page works on: TavuMateriel
// for the curve choices, SliderRecord for the curve itself.
TavuMateriel& hardwareOf(const PageContext& context) { return *static_cast<TavuMateriel*>(context.record); }
SliderRecord& curveOf(const PageContext& context) { return *static_cast<SliderRecord*>(context.record); }

// One row drives the controls, the fill and the save alike; field points at the member that holds
// the chosen curve's index, -1 for "(no)".
struct CurveChoice {
  const char* name;
  int id;
  const char* label;
  const char* help;
  int TavuMateriel::*field;
};

const CurveChoice kCurveChoices[] = {
    {"nrEqualizerIn", 2026, "Equalizer Midi In",
     "Eqaliseur applique sur tous les ports Midi-In en entree. Permet de relever des notes graves ou aigues, "
     "etc...\nOption inutile pour les touches utilsees comme raccoucis, qui n'ont pas de correlation avec les notes "
     "jouees.",
     &TavuMateriel::equalizerin},
    {"nrEqualizerOut", 2027, "Equalizer Midi Out",
     "Eqaliseur applique sur tous les ports Midi-Out en sortie. Permet de relever des notes graves ou aigues, etc...",
     &TavuMateriel::equalizerout},
    {"nrCompresseurIn", 2028, "Compresseur Midi In",
     "Compresseur applique sur tous les ports Midi-In en entree.\nPermet de changer la sensibilite du clavier, en "
     "regisaant plus ou moins fort.",
     &TavuMateriel::compressorin},
    {"nrCompresseurOut", 2029, "Compresseur Midi Out",
     "Compresseur applique sur tous les ports Midi-Out en sortie.\nPermet de changer la dynamique des notes jouees.",
     &TavuMateriel::compressorout},
};

// "(no)", then the hardware's curves: a list of the page's own.
ChoiceList hardwareCurveEntries() { return curveEntries(hardwareDocument, {wxGetTranslation("(no)").utf8_string()}); }

// A value the record holds that the control cannot show stays unless the
// user changed the control.
int kept(const PageValues& values, const std::string& name, int stored) {
  // A stored 140 under an untouched control comes back as 140; once the control is changed, its
  // own number counts.
  if (!values.changed(name) && (stored < 0 || stored > kTop)) return stored;
  return values.at(name).number;
}

// Drops the fraction before limiting: 63.7 shows as 63, -2.5 as 0 and 140.2 as 127.
int shownOf(double exact) { return std::clamp(static_cast<int>(std::trunc(exact)), 0, kTop); }

void place(PageValues& values, int point, double exact) {
  ControlValue& value = values[curveSlider(point)];
  const int shown = shownOf(exact);
  // Compared before number is overwritten. A share too small to alter the shown number leaves the
  // slider unmarked, but its fraction stays in exact and adds up with the next one.
  if (shown != value.number) values.markChanged(curveSlider(point));
  value.exact = exact;
  value.number = shown;
}

// The moved slider's step, passed on to the others as the link mode says.
// The exact positions are not held to the range, so a point pushed past an
// end comes back after the same way back.
void followSlider(PageValues& values, int moved, int mode) {
  ControlValue& slider = values[curveSlider(moved)];
  // On entry number holds the new position and exact still the old one; their difference is the
  // step. A slider without an exact position gives a step of 0.
  const double delta = slider.number - slider.exact.value_or(slider.number);
  // Done in every mode, so the next step is measured from here even if the link mode changes in
  // between.
  slider.exact = slider.number;
  if (mode != elastic && mode != linked) return;
  for (int point = 0; point < kPoints; ++point) {
    if (point == moved) continue;
    const ControlValue& other = values[curveSlider(point)];
    // Elastic shares shrink with distance: a step of 12 on point 4 gives 6 to points 3 and 5, 4 to
    // points 2 and 6, and 2.4 to points 0 and 8. Linked passes the full 12 to all.
    const double share = mode == elastic ? delta / (std::abs(moved - point) + 1) : delta;
    // A point at 120 pushed by 12 is kept as 132 and shown as 127; 12 back returns it to 120, not
    // 115.
    place(values, point, other.exact.value_or(other.number) + share);
  }
}

// The curve as the engine reads it, from what the controls hold.
Drawing drawCurve(const PageValues& values, int width, int height) {
  // A temporary list with a single record lets interpolateCurve, called with index 0, work on
  // unsaved values without touching the stored curve.
  SliderList list;
  SliderRecord& shown = *list.insert(nullptr, -1);
  for (int point = 0; point < kPoints; ++point) {
    shown.x[point] = values.at(curveAbscissa(point)).number;
    shown.y[point] = values.at(curveSlider(point)).number;
  }
  // Multiplies before dividing, as integer division first would lose nearly all positions: at
  // width 256, 64 lands on 64 * 255 / 127 = 128.
  auto across = [width](int v) { return std::clamp(v, 0, kTop) * (width - 1) / kTop; };
  // Rows count downwards, so 0 is drawn at height - 1 and 127 at row 0; at height 128, 64 lands on
  // row 63.
  auto up = [height](int v) { return (height - 1) - std::clamp(v, 0, kTop) * (height - 1) / kTop; };
  Drawing drawing;
  Drawing::Stroke middle{{{0, up(64)}, {width - 1, up(64)}}, 0xD0D0D0, 1};
  Drawing::Stroke curve{{}, 0x1F4E9C, 2};
  for (int v = 0; v <= kTop; ++v) curve.points.push_back({across(v), up(interpolateCurve(v, 0, &list))});
  Drawing::Stroke points{{}, 0xC0392B, 2, true};
  for (int point = 0; point < kPoints; ++point) points.points.push_back({across(shown.x[point]), up(shown.y[point])});
  drawing.strokes = {middle, curve, points};
  return drawing;
}

// The ready-made neutral curves; the abscissae go into the record at once.
void setDefaultCurve(const PageContext& context, PageValues& values, bool equaliser) {
  std::array<int, kPoints> x{};
  for (int point = 0; point < kPoints; ++point) {
    // The equaliser runs from 18 to 106 in steps of 11. The compressor's integer division gives 1,
    // 16, 32, 48, 64, 79, 95, 111, 127. Both rise strictly, as the page's save demands.
    x[point] = equaliser ? 18 + 11 * point : 126 * point / 8 + 1;
    // Flat at 64, or close to y = x; the compressor's last point is 16 * 8 = 128, kept as exact
    // but shown as 127.
    const int y = equaliser ? 64 : 16 * point;
    ControlValue& slider = values[curveSlider(point)];
    slider.exact = y;
    slider.number = std::min(y, kTop);
    // Marked even when the number is unchanged, since kept would otherwise return a stored value
    // outside 0 to 127 instead of this one.
    values.markChanged(curveSlider(point));
    values[curveAbscissa(point)].number = x[point];
    values.markChanged(curveAbscissa(point));
  }
  // The engine reads the curve for every message.
  lockEngine();
  // The ordinates stay in the controls until save. onMove reports the stored abscissa, so its text
  // matches the new curve from here on.
  curveOf(context).x = x;
  unlockEngine(false, false);
}
}  // namespace

std::string curveSlider(int point) { return "slMixeur" + std::to_string(point); }
std::string curveAbscissa(int point) { return "cbX" + std::to_string(point); }

PageDescription equaliserCompressorPage() {
  PageDescription page;
  page.type = pageEqualiserCompressor;
  for (const CurveChoice& choice : kCurveChoices) {
    page.controls.push_back(labelSpec(choice.label));
    // Names no shared list, because fill gives each control its own items.
    page.controls.push_back(choiceSpec(choice.name, choice.id, ChoiceListId::none, choice.help));
    page.rows.push_back({std::string("label:") + choice.label, choice.name});
  }
  page.fill = [](const PageContext& context, PageValues& values) {
    const ChoiceList entries = hardwareCurveEntries();
    const TavuMateriel& hw = hardwareOf(context);
    for (const CurveChoice& choice : kCurveChoices) {
      values[choice.name].items = entries;
      // The 1 stands for the "(no)" entry ahead of the curves; save passes the same offset to turn
      // the text back into an index.
      values[choice.name].text = choiceEntry(entries, hw.*choice.field, 1);
    }
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    const ChoiceList entries = hardwareCurveEntries();
    TavuMateriel& hw = hardwareOf(context);
    // A choice left alone keeps its index, also one the list cannot show or
    // one whose name another curve shares; a choice made takes the first
    // entry with its text.
    for (const CurveChoice& choice : kCurveChoices)
      if (values.changed(choice.name))
        hw.*choice.field = std::max(-1, choicePosition(entries, values.at(choice.name).text, 1));
    return true;
  };
  return page;
}

PageDescription curveTablePage() {
  PageDescription page;
  page.type = pageCurveTable;
  page.controls = nameFieldSpecs();
  // Eleven columns: a heading cell, the nine points and the empty cell pushed after them, in both
  // rows.
  PageGrid points{11, 5, true, {{""}, {"label:Abscisses"}}};
  for (int point = 0; point < kPoints; ++point) {
    ControlSpec slider{curveSlider(point), 2006 + point, ControlKind::slider, "", "", 0, kTop};
    slider.vertical = true;
    page.controls.push_back(slider);
    points.rows[0].push_back(curveSlider(point));
  }
  page.controls.push_back(labelSpec("Abscisses"));
  for (int point = 0; point < kPoints; ++point) {
    // The nine spins share one id with the link control, so only their names tell them apart in
    // PageValues.
    page.controls.push_back({curveAbscissa(point), 2026, ControlKind::spin, "", "", 0, kTop});
    points.rows[1].push_back(curveAbscissa(point));
  }
  points.rows[0].push_back("");
  points.rows[1].push_back("");
  ControlSpec drawing{kCurveDrawing, kLabelId, ControlKind::drawing};
  drawing.width = 256;
  drawing.height = 128;
  page.controls.push_back(drawing);
  page.controls.push_back({kEqualizerButton, 2001, ControlKind::button, "Equalizer par defaut",
                           "Regle les curseurs pour avoir un equalizeur neutre sur l'etendue d'un piano standard "
                           "(16..106)."});
  page.controls.push_back({kCompressorButton, 2002, ControlKind::button, "Compresseur par defaut",
                           "Regle les curseurs pour avoir un compresseur neutre sur la velocite globale (0..127)."});
  ControlSpec link = focused({kCurveLink, 2026, ControlKind::radio, "Liens entre les curseurs",
                              "Un curseur deplace influence plus ou moins ses voisins.\nlies : ses deplacements sont "
                              "repetes sur tous les autres curseurs.\nelastiques : les curseurs voisins suivent "
                              "moderement.\nindependants : les autres curseurs ne bougent pas."});
  link.entries = {"independants", "elastiques", "lies"};
  page.controls.push_back(link);

  page.rows = {nameFieldRow()};
  PageGrid picture{1, 5, false, {{kCurveDrawing}}};
  picture.growable = {0};
  PageGrid buttons{2, 5, true, {{"buttons", kCurveLink}}, {{"buttons", {kEqualizerButton, kCompressorButton}}}};
  page.grids = {points, picture, buttons};

  page.fill = [](const PageContext& context, PageValues& values) {
    const SliderRecord& curve = curveOf(context);
    for (int point = 0; point < kPoints; ++point) {
      values[curveSlider(point)].number = curve.y[point];
      // followSlider measures the first step from this position.
      values[curveSlider(point)].exact = curve.y[point];
      values[curveAbscissa(point)].number = curve.x[point];
    }
    setNameField(values, curve.name);
    // The link mode is not saved with the curve, so each fill starts with sliders that move alone.
    values[kCurveLink].number = independent;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    SliderRecord& curve = curveOf(context);
    // Gathered and tested before anything is written, so a refusal leaves the record as it was: 40
    // followed by 40 is refused, 40 followed by 41 passes.
    std::array<int, kPoints> x{}, y{};
    for (int point = 0; point < kPoints; ++point) {
      x[point] = kept(values, curveAbscissa(point), curve.x[point]);
      y[point] = kept(values, curveSlider(point), curve.y[point]);
    }
    // Between equal or falling abscissae a curve has no slope to follow.
    for (int point = 1; point < kPoints; ++point)
      if (x[point] <= x[point - 1]) {
        effects.refusal = kAbscissaeNotRising;
        return false;
      }
    curve.x = x;
    curve.y = y;
    saveItemName(values, curve.name, effects);
    return true;
  };
  page.onMove = [](const PageContext& context, const std::string& slider, PageValues& values) {
    for (int point = 0; point < kPoints; ++point) {
      // A name that matches no curve slider falls through the loop and changes nothing.
      if (slider != curveSlider(point)) continue;
      // The stored abscissa: what the engine plays with until OK.
      setStatusMessage(
          wxString::Format("x=%d y=%d", curveOf(context).x[point], values.at(slider).number).utf8_string());
      followSlider(values, point, values.at(kCurveLink).number);
      return;
    }
  };
  page.onButton = [](const PageContext& context, const std::string& button, PageValues& values) {
    const bool equaliser = button == kEqualizerButton;
    // Returns true only when a ready-made curve was put into the values.
    if (!equaliser && button != kCompressorButton) return false;
    if (!equaliser) setStatusMessage(std::string());
    setDefaultCurve(context, values, equaliser);
    return true;
  };
  page.onDraw = [](const PageContext&, const std::string&, const PageValues& values, int width, int height) {
    return drawCurve(values, width, height);
  };
  return page;
}

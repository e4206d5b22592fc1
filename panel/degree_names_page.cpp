/*
 * Describes the page that edits the names of the twelve chromatic degrees and marks which of them
 * are strong. Each degree has a text field and a check box, whose names carry its number and link
 * the layout, the fill and the save. Save checks the whole page first and writes to the translator
 * record only when everything passes.
 */
#include "panel/degree_names_page.h"

#include <algorithm>
#include <string>

#include "engine/records/translateur.h"
#include "panel/shared_controls.h"

namespace {
constexpr int kDegrees = 12;
// Serves as the label's text and, after "label:", as its reference in the page row, so both uses
// must stay identical.
constexpr const char* kTitle = "Liste personnalisable des noms des degres chromatiques";

std::string nameField(int degree) { return "nomTon" + std::to_string(degree); }
std::string strongBox(int degree) { return "tonFort" + std::to_string(degree); }

TavuTranslateur& translatorOf(const PageContext& context) { return *static_cast<TavuTranslateur*>(context.record); }
}  // namespace

PageDescription degreeNamesPage() {
  PageDescription page;
  page.type = pageDegrees;
  page.rowGap = 12;
  page.controls.push_back(labelSpec(kTitle));
  page.rows.push_back({std::string("label:") + kTitle, "", 1});
  for (int degree = 0; degree < kDegrees; ++degree) {
    // Ids interleave by degree: names take the even ones from 2026 to 2048, boxes the odd ones
    // from 2027 to 2049.
    page.controls.push_back(focused({nameField(degree), 2026 + 2 * degree, ControlKind::text, "",
                                     "Nom de chaque degre chromatique. Par convention, le premier est le Do standard "
                                     "quand rien n'est transpose. Ce nom sert ensuite a saisir et a afficher les "
                                     "notes."}));
    page.controls.push_back(focused(checkSpec(strongBox(degree), 2027 + 2 * degree, "Ton fort",
                                              "Marque ce degre comme fort (par exemple les notes sans alteration). "
                                              "Cette option sert aux transpositions par degre.")));
    page.rows.push_back({nameField(degree), strongBox(degree), 1});
  }
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuTranslateur& translator = translatorOf(context);
    for (int degree = 0; degree < kDegrees; ++degree) {
      values[nameField(degree)].text = translator.degreeNames[degree];
      values[strongBox(degree)].number = translator.forte[degree];
    }
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    // This pass only reads, so a refusal at the last degree still leaves the earlier ones
    // unwritten. An empty name is reported before the strong degrees are judged.
    int strong = 0;
    for (int degree = 0; degree < kDegrees; ++degree) {
      if (values.at(nameField(degree)).text.empty()) {
        effects.refusal = "L nom d'un degre ne peut pas etre vide.";
        return false;
      }
      strong += values.ticked(strongBox(degree)) ? 1 : 0;
    }
    // With one box ticked strong is 1 and the save is refused; two are enough, whichever degrees
    // they are.
    if (strong < 2) {
      effects.refusal = "Il doit y avoir au moins deux tons forts dans la liste.";
      return false;
    }
    TavuTranslateur& translator = translatorOf(context);
    for (int degree = 0; degree < kDegrees; ++degree) {
      translator.degreeNames[degree] = values.at(nameField(degree)).text;
      // Written as 0 or 1, whatever number the record held before.
      translator.forte[degree] = values.ticked(strongBox(degree)) ? 1 : 0;
    }
    return true;
  };
  return page;
}

/*
 * Describes the translator document as nested elements and drives its save and load. The
 * translator lists styles and a style lists cells, and styles and cells both carry mappings,
 * sequences, a selector, tuning and parameters. Degree names and cell chords need custom fields,
 * because their data does not map to one element per record member. The descriptions are local
 * statics that fetch each other through functions, so each is built before the one that refers to
 * it.
 */
#include "documents/translator_document.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "documents/atomic_save.h"
#include "documents/document_file.h"
#include "documents/document_load.h"
#include "documents/fx_elements.h"
#include "documents/item_elements.h"
#include "documents/tuning_elements.h"
#include "engine/solution.h"

namespace {
using CellField = Field<CellRecord>;
using StyleField = Field<StyleRecord>;
using TranslatorField = Field<TavuTranslateur>;

// One entry of `nomdegre`.
struct Degree {
  // Exists only while reading or writing: the translator keeps names and flags in two separate
  // arrays, and this record joins one entry of each with its index.
  int val = 0;
  std::string name;
  std::uint8_t forte = 0;
};

// The field table keeps `val` within 0 to 11, the indexes of the two arrays.
const ElementDescription<Degree>& degreElement() {
  using F = Field<Degree>;
  static const ElementDescription<Degree> description{
      .name = "degre",
      .fields =
          {
              F::integer("val", &Degree::val, 0, WriteWhen::always).limitedTo(0, 11),
              F::text(FieldType::text, "name", &Degree::name, WriteWhen::always),
              F::flag("forte", &Degree::forte, 1, WriteWhen::always),
          },
  };
  return description;
}

void writeDegrees(wxXmlNode* parent, const TavuTranslateur& translator, const ElementContext& context) {
  wxXmlNode* list = appendElement(parent, "nomdegre");
  // All twelve degrees are written, each with its number, so reading does not depend on their
  // position.
  for (int i = 0; i < 12; ++i)
    writeElement(list, degreElement(), Degree{i, translator.degreeNames[i], translator.forte[i]}, context);
}

// A `degre` without `val` is about the same degree as the one before it,
// or degree 0 when it comes first.
void readDegrees(const wxXmlNode* list, TavuTranslateur& translator, const ElementContext& context) {
  // Kept across the loop to supply a missing `val`. With the values 3, none, 14, none, the first
  // two nodes go to degree 3 and the last two are skipped, because 14 is carried on as well.
  int degree = 0;
  for (const wxXmlNode* node = findChildElement(list, "degre"); node; node = findNextSiblingElement(node, "degre")) {
    getLongAttr(node, "val", degree);
    // Must come before the arrays are indexed.
    if (degree < 0 || degree > 11) continue;
    // Starts from the values the translator has now, so what the node leaves out is kept. A second
    // node for the same degree builds on the first.
    Degree entry{degree, translator.degreeNames[degree], translator.forte[degree]};
    readElement(node, degreElement(), entry, context);
    translator.degreeNames[degree] = entry.name;
    translator.forte[degree] = entry.forte;
  }
}

// The chord read replaces the cell's own, notes and all.
CellField cellChordField() {
  return CellField::custom(
      "chord",
      [](wxXmlNode* parent, const CellRecord& cell, const ElementContext& context) {
        writeElement(parent, chordElement(), cell.chord, context);
      },
      [](const wxXmlNode* element, CellRecord& cell, const ElementContext& context) {
        // Read into a fresh record, so that no notes of the cell's earlier chord can mix with
        // those of the file; the result is then assigned as a whole.
        ChordRecord chord;
        readElement(element, chordElement(), chord, context);
        assignChordRecord(&cell.chord, &chord);
      },
      [](const CellRecord&) { return true; });
}
}  // namespace

// One element with sixteen attributes, `name0` to `name15`, used by both the score and the
// translator.
const ElementDescription<TrackNames>& trackNamesElement() {
  static const ElementDescription<TrackNames> description{
      .name = "trackname",
      .fields =
          [] {
            // The lambda is called on the spot, because an initializer list cannot loop. Each
            // accessor captures its index by value, since the loop variable is gone when it is
            // used.
            std::vector<Field<TrackNames>> fields;
            for (int i = 0; i < 16; ++i)
              fields.push_back(Field<TrackNames>::text(
                  FieldType::text, "name" + std::to_string(i),
                  [i](TrackNames& names) -> std::string& { return names[i]; }, WriteWhen::always));
            return fields;
          }(),
  };
  return description;
}

// Both flags are always written, `raz` with a default of 1 and `defaut` with 0. The chord goes
// through cellChordField, so it is replaced whole and not merged.
const ElementDescription<CellRecord>& celluleElement() {
  static const ElementDescription<CellRecord> description{
      .name = "cellule",
      .fields =
          {
              CellField::flag("raz", &CellRecord::raz, 1, WriteWhen::always),
              CellField::flag("defaut", &CellRecord::defaut, 0, WriteWhen::always),
              CellField::text(FieldType::textElement, "name", &CellRecord::name),
              mappingListField(&CellRecord::listemapping),
              sequenceListField(&CellRecord::listesequence),
              cellChordField(),
              CellField::child<Selecteur>(&CellRecord::selecteur, selecteurElement()),
              CellField::child<Tuning>(&CellRecord::tuning, tuningElement()),
              CellField::child<ItemParams>(&CellRecord::params, propageElement()),
          },
  };
  return description;
}

// Holds its cells through celluleElement, so a change to the cell description also changes what is
// stored inside each style. Mappings and sequences exist at both levels, in separate members.
const ElementDescription<StyleRecord>& styleElement() {
  static const ElementDescription<StyleRecord> description{
      .name = "style",
      .fields =
          {
              StyleField::flag("raz", &StyleRecord::raz, 1, WriteWhen::always),
              StyleField::flag("defaut", &StyleRecord::defaut, 0, WriteWhen::always),
              StyleField::text(FieldType::textElement, "name", &StyleRecord::name),
              StyleField::list("listecellule", &StyleRecord::listecellule, celluleElement()),
              mappingListField(&StyleRecord::listemapping),
              sequenceListField(&StyleRecord::listesequence),
              StyleField::child<Selecteur>(&StyleRecord::selecteur, selecteurElement()),
              StyleField::child<Tuning>(&StyleRecord::tuning, tuningElement()),
              StyleField::child<ItemParams>(&StyleRecord::params, propageElement()),
          },
  };
  return description;
}

// The root of the nesting. `nomdegre` has a predicate that is always true, so the element is there
// even when no degree has a name.
const ElementDescription<TavuTranslateur>& translateurElement() {
  static const ElementDescription<TavuTranslateur> description{
      .name = "mapper",
      .fields =
          {
              TranslatorField::child<TrackNames>(&TavuTranslateur::trackNames, trackNamesElement()),
              TranslatorField::custom("nomdegre", writeDegrees, readDegrees,
                                      [](const TavuTranslateur&) { return true; }),
              TranslatorField::list("listestyle", &TavuTranslateur::listestyle, styleElement()),
              fxListField(&TavuTranslateur::curves),
              TranslatorField::text(FieldType::textElement, "name", &TavuTranslateur::name),
              TranslatorField::child<ItemParams>(&TavuTranslateur::params, propageElement()),
          },
  };
  return description;
}

// Needs a loaded translator and writes to the solution's filemapper; plainXml is passed on to
// choose the container.
bool saveTranslateurXml(bool plainXml) {
  if (!currentSolution || !currentSolution->translator) return false;
  const std::string& path = currentSolution->filemapper;
  std::unique_ptr<wxXmlDocument> document = newDocumentXml(DocumentRoot::settings);
  writeElement(document->GetRoot(), translateurElement(), *currentSolution->translator,
               ElementContext{documentFolderOf(path)});
  return saveDocumentFile(*document, path, plainXml);
}

// Takes the element name from the description, so the name looked for on opening and the one
// written on saving stay the same.
OpenedDocument openTranslateurFile(const std::string& path) {
  return openDocumentFile(path, translateurElement().name);
}

// Overlay::never makes each load a full replacement, unlike the score's, which may add to the
// current record. The solution's translator is handed over directly, so both the read and the
// replacement happen within this call.
bool installTranslateur(const OpenedDocument& opened) {
  if (!currentSolution) return false;
  return installDocumentRecord(opened, Overlay::never, currentSolution->translator, cloneTranslateur,
                               [](const wxXmlNode& element, TavuTranslateur& translator, const std::string& folder) {
                                 readElement(&element, translateurElement(), translator, ElementContext{folder});
                                 return true;
                               });
}

// The solution's filemapper is left as it is; only the translator is replaced.
bool loadTranslateurXml(const std::string& path) { return installTranslateur(openTranslateurFile(path)); }

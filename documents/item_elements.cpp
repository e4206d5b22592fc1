/*
 * Describes how notes, chords, selecteurs, sequences and mappings are stored as XML, with one
 * table of fields per record type that serves for both writing and reading. The tables nest: a
 * sequence or mapping holds chords and a selecteur, a selecteur holds chords and a note, a chord
 * holds notes, and each of these ends in the same `propage` element. Each table is a
 * function-local static built on first use, and building one calls the functions of the tables it
 * nests. That nesting must stay free of cycles, since re-entering a static's initialization is
 * undefined behaviour.
 */
#include "documents/item_elements.h"

#include "documents/tuning_elements.h"

namespace {
using ParamsField = Field<ItemParams>;

// Reaches the pair's `own` half through a member pointer, so one helper serves all five values.
// The lambda captures `pair` by copy because the field outlives this call.
ParamsField ownValue(const char* name, ParamPair ItemParams::*pair) {
  return ParamsField::integer(
      name, [pair](ItemParams& params) -> int& { return (params.*pair).own; }, -1);
}

template <typename R>
Field<R> propageField(ItemParams R::*member) {
  return Field<R>::template child<ItemParams>(member, propageElement());
}

template <typename R>
Field<R> tuningField(Tuning R::*member) {
  return Field<R>::template child<Tuning>(member, tuningElement());
}

template <typename R>
Field<R> nameField(std::string R::*member) {
  return Field<R>::text(FieldType::textElement, "name", member);
}

template <typename R>
Field<R> selecteurField(Selecteur R::*member) {
  return Field<R>::template child<Selecteur>(member, selecteurElement());
}

// A sequence and a mapping are stored alike.
template <typename R>
std::vector<Field<R>> triggeredItemFields() {
  // R must have all five of these members under the same names; a change here alters the stored
  // form of both sequences and mappings.
  return {nameField(&R::name), chordListField(&R::listechord), selecteurField(&R::selecteur), tuningField(&R::tuning),
          propageField(&R::params)};
}
}  // namespace

const ElementDescription<ItemParams>& propageElement() {
  static const ElementDescription<ItemParams> description{
      .name = "propage",
      .fields =
          {
              ownValue("vol", &ItemParams::vol),
              ownValue("chan", &ItemParams::chan),
              ownValue("randomvol", &ItemParams::randomvol),
              ownValue("randomdelay", &ItemParams::randomdelay),
              ownValue("track", &ItemParams::track),
          },
      .omitWhenEmpty = true,
  };
  return description;
}

const ElementDescription<NoteRecord>& noteElement() {
  using F = Field<NoteRecord>;
  // The pitch is written even when it is 48, so a note with nothing but defaults still records its
  // pitch.
  static const ElementDescription<NoteRecord> description{
      .name = "note",
      .fields =
          {
              F::integer("pitch", &NoteRecord::pitch, 48, WriteWhen::always),
              F::integer("velocitycurve", &NoteRecord::velocitycurve, -1),
              F::integer("start", &NoteRecord::start, -1),
              F::integer("end", &NoteRecord::end, 0),
              F::integer("signe", &NoteRecord::signe, -1),
              F::integer("colour", &NoteRecord::colour, 0),
              propageField(&NoteRecord::params),
          },
  };
  return description;
}

const ElementDescription<ChordRecord>& chordElement() {
  using F = Field<ChordRecord>;
  // Values equal to their default are left out: an `actionselecteur` of 3 is not written and comes
  // back as 3, while 0 is written. Changing a default would therefore change what existing
  // documents mean.
  static const ElementDescription<ChordRecord> description{
      .name = "chord",
      .fields =
          {
              F::integer("modeselecteur", &ChordRecord::modeselecteur, 0),
              F::integer("actionselecteur", &ChordRecord::actionselecteur, 3),
              nameField(&ChordRecord::name),
              noteListField(&ChordRecord::listenote),
              tuningField(&ChordRecord::tuning),
              propageField(&ChordRecord::params),
          },
  };
  return description;
}

const ElementDescription<Selecteur>& selecteurElement() {
  using F = Field<Selecteur>;
  static const ElementDescription<Selecteur> description{
      .name = "selecteur",
      .fields =
          {
              F::flag("actif", &Selecteur::actif, 1, WriteWhen::always),
              F::flag("midithru", &Selecteur::midithru, 0, WriteWhen::always),
              chordListField(&Selecteur::listechord),
              F::custom(
                  "note",
                  [](wxXmlNode* parent, const Selecteur& selecteur, const ElementContext& context) {
                    writeElement(parent, noteElement(), selecteur.note, context);
                  },
                  [](const wxXmlNode* element, Selecteur& selecteur, const ElementContext& context) {
                    // A fresh record keeps the selecteur's former note from supplying values that
                    // the element leaves out.
                    NoteRecord note;
                    readElement(element, noteElement(), note, context);
                    assignNoteRecord(&selecteur.note, &note);
                  },
                  [](const Selecteur&) { return true; }),
              propageField(&Selecteur::params),
              nameField(&Selecteur::name),
          },
  };
  return description;
}

const ElementDescription<SequenceRecord>& sequenceElement() {
  using F = Field<SequenceRecord>;
  static const ElementDescription<SequenceRecord> description{
      .name = "sequence",
      .fields =
          [] {
            // A braced list cannot splice in another vector, so the sequence's own three fields
            // are put first and the five shared ones appended, eight in all.
            std::vector<F> fields{
                F::flag("raz", &SequenceRecord::raz, 1, WriteWhen::always),
                F::flag("defaut", &SequenceRecord::defaut, 0, WriteWhen::always),
                F::integer("global", &SequenceRecord::global, -1, WriteWhen::always),
            };
            // The temporary vector lives until the loop ends, so its fields can be moved out.
            for (F& field : triggeredItemFields<SequenceRecord>()) fields.push_back(std::move(field));
            return fields;
          }(),
  };
  return description;
}

const ElementDescription<MappingRecord>& mappingElement() {
  static const ElementDescription<MappingRecord> description{.name = "mapping",
                                                             .fields = triggeredItemFields<MappingRecord>()};
  return description;
}

/*
 * Describes how processor and balance records are stored as XML, each through a table of fields
 * built on the first call and shared afterwards. A processor maps one field to one attribute or
 * text element. A balance also has a minimum and a maximum for each of 128 keys, stored sparsely
 * as child elements: a custom field writes them, and a finishing step reads them back.
 */
#include "documents/processor_elements.h"

#include <wx/xml/xml.h>

#include <array>
#include <string>
#include <utility>

namespace {
using ProcessField = Field<ProcessorRecord>;
using BalanceField = Field<BalanceRecord>;

constexpr int kPitches = 128;
// A bound equal to its default is not written, and reading leaves keys without an element alone.
// The record must therefore hold these values before a read, and changing them alters what
// existing files mean.
constexpr int kDefaultMinimum = 1;
constexpr int kDefaultMaximum = 126;

}  // namespace

const ElementDescription<ProcessorRecord>& processElement() {
  // Both helpers fix WriteWhen::always, so a value is stored even when it equals its default,
  // which is -1 for the integers.
  auto integer = [](const char* name, int ProcessorRecord::*member) {
    return ProcessField::integer(name, member, -1, WriteWhen::always);
  };
  auto flag = [](const char* name, std::uint8_t ProcessorRecord::*member, int defaultValue) {
    return ProcessField::flag(name, member, defaultValue, WriteWhen::always);
  };
  static const ElementDescription<ProcessorRecord> description{
      .name = "process",
      .fields =
          {
              flag("actif", &ProcessorRecord::actif, 1),
              integer("port", &ProcessorRecord::port),
              integer("type", &ProcessorRecord::type),
              integer("chan", &ProcessorRecord::chan),
              integer("data1", &ProcessorRecord::data1),
              integer("data2", &ProcessorRecord::data2),
              flag("cancel", &ProcessorRecord::cancel, 0),
              flag("slider", &ProcessorRecord::slider, 0),
              flag("slidermaster", &ProcessorRecord::slidermaster, 0),
              flag("autoadjust", &ProcessorRecord::autoadjust, 1),
              integer("typedest", &ProcessorRecord::typedest),
              integer("chandest", &ProcessorRecord::chandest),
              integer("data1dest", &ProcessorRecord::data1dest),
              integer("data2dest", &ProcessorRecord::data2dest),
              integer("nrfx1", &ProcessorRecord::nrfx1),
              integer("nrfx2", &ProcessorRecord::nrfx2),
              integer("nrfx3", &ProcessorRecord::nrfx3),
              integer("pitchminmax", &ProcessorRecord::pitchminmax),
              ProcessField::text(FieldType::textElement, "name", &ProcessorRecord::name),
          },
  };
  return description;
}

namespace {
// One differing bound on one key is enough to have the ranges written; with all 256 at their
// defaults the balance gets no bound elements.
bool hasKeyRanges(const BalanceRecord& balance) {
  for (int pitch = 0; pitch < kPitches; ++pitch)
    if (balance.minimum[pitch] != kDefaultMinimum || balance.maximum[pitch] != kDefaultMaximum) return true;
  return false;
}

void addKeyBound(wxXmlNode* balance, const char* name, int value, int pitch) {
  wxXmlNode* bound = appendElement(balance, name);
  setIntAttribute(bound, "val", value);
  setIntAttribute(bound, "pitch", pitch);
}

// From the highest key down, each key's maximum before its minimum.
void writeKeyRanges(wxXmlNode* element, const BalanceRecord& balance, const ElementContext&) {
  // With maximum[60] = 100, minimum[60] = 20 and minimum[59] = 10, this writes balanceinmax 100
  // for pitch 60, balanceinmin 20 for pitch 60, then balanceinmin 10 for pitch 59.
  for (int pitch = kPitches - 1; pitch >= 0; --pitch) {
    if (balance.maximum[pitch] != kDefaultMaximum) addKeyBound(element, "balanceinmax", balance.maximum[pitch], pitch);
    if (balance.minimum[pitch] != kDefaultMinimum) addKeyBound(element, "balanceinmin", balance.minimum[pitch], pitch);
  }
}

// Either kind of bound may stand without the other, so both are read from
// the balance element once every field is read.
void readKeyRanges(const wxXmlNode* element, BalanceRecord& balance, const BalanceRecord&) {
  const std::pair<const char*, std::array<int, kPitches>*> kinds[] = {{"balanceinmin", &balance.minimum},
                                                                      {"balanceinmax", &balance.maximum}};
  // One pass per kind, so it does not matter how the two are mixed in the file. If a kind names
  // the same pitch twice, the later element wins.
  for (const auto& [name, bounds] : kinds) {
    for (const wxXmlNode* bound = findChildElement(element, name); bound; bound = findNextSiblingElement(bound, name)) {
      int pitch = -1;
      int value = 0;
      // The pitch is checked before it indexes the array: 127 is accepted, 128 is skipped. A bound
      // lacking either attribute is skipped too, and its key keeps the value it had.
      if (getLongAttr(bound, "pitch", pitch) && pitch >= 0 && pitch < kPitches && getLongAttr(bound, "val", value))
        (*bounds)[pitch] = value;
    }
  }
}

// The bounds field only writes: readKeyRanges reads both kinds.
void boundsReadWithTheBalance(const wxXmlNode*, BalanceRecord&, const ElementContext&) {}
}  // namespace

const ElementDescription<BalanceRecord>& balanceElement() {
  // The single custom field writes both kinds of bound although it is named after one. As its read
  // callback does nothing, finishRead is what restores the ranges; without it they would be saved
  // but not loaded.
  static const ElementDescription<BalanceRecord> description{
      .name = "balance",
      .fields =
          {
              BalanceField::flag("actif", &BalanceRecord::actif, 1, WriteWhen::always),
              BalanceField::integer("chan", &BalanceRecord::chan, -1, WriteWhen::always),
              BalanceField::text(FieldType::textElement, "name", &BalanceRecord::name),
              BalanceField::custom("balanceinmax", writeKeyRanges, boundsReadWithTheBalance, hasKeyRanges),
          },
      .finishRead = readKeyRanges,
  };
  return description;
}

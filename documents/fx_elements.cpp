/*
 * Builds the one curve table on first use and keeps it, since the fields made over it hold it by
 * reference.
 */
#include "documents/fx_elements.h"

#include <string>
#include <vector>

namespace {
using CurveField = Field<SliderRecord>;

CurveField point(const char* axis, std::array<int, 9> SliderRecord::*values, int index) {
  // Taken from a fresh record through the same member pointer, so point and default cannot drift
  // apart.
  int defaultValue = (SliderRecord().*values)[index];
  return CurveField::integer(
      axis + std::to_string(index), [values, index](SliderRecord& curve) -> int& { return (curve.*values)[index]; },
      defaultValue, WriteWhen::always);
}
}  // namespace

const ElementDescription<SliderRecord>& fxElement() {
  static const ElementDescription<SliderRecord> description{
      .name = "fx",
      .fields =
          [] {
            std::vector<CurveField> fields;
            // Counting down makes the attributes start with x8, y8 and end with x0, y0.
            for (int i = 8; i >= 0; --i) {
              fields.push_back(point("x", &SliderRecord::x, i));
              fields.push_back(point("y", &SliderRecord::y, i));
            }
            fields.push_back(CurveField::text(FieldType::textElement, "name", &SliderRecord::name));
            return fields;
          }(),
  };
  return description;
}

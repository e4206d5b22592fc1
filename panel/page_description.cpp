/*
 * Fills a page's values, then clamps its spins and sliders: a stored denominator of 32 shows as
 * 16, yet savedSpin keeps 32.
 */
#include "panel/page_description.h"

#include <algorithm>

PageValues fillPageValues(const PageDescription& page, const PageContext& context) {
  PageValues values;
  if (page.fill) page.fill(context, values);
  for (const ControlSpec& spec : page.controls)
    if (spec.kind == ControlKind::spin || spec.kind == ControlKind::slider) {
      ControlValue& value = values[spec.name];
      value.number = std::clamp(value.number, spec.min, spec.max);
    }
  return values;
}

#pragma once
// A settings page opened on its record as the panel opens it, for the tests
// that fill and save pages without a window.

#include <gtest/gtest.h>

#include "panel/page_registry.h"

struct OpenedPage {
  PageContext context;
  PageDescription page;
  PageValues values;
};

inline OpenedPage openPage(PanelPageType type, const PageContext& context) {
  OpenedPage opened;
  opened.context = context;
  opened.page = describePage(type, opened.context);
  opened.values = fillPageValues(opened.page, opened.context);
  return opened;
}

// OK on the page with these values, which the save must take; what it asks
// of the panel.
inline SaveEffects savePage(const OpenedPage& opened, const PageValues& values) {
  SaveEffects effects;
  EXPECT_TRUE(opened.page.save(opened.context, values, effects));
  return effects;
}

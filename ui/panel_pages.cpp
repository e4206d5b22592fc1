/*
 * Passes a page request to the builder installed for its type, and clears the panel for pageNone,
 * numbers out of range and empty slots.
 */
#include "ui/panel_pages.h"

bool pageDirty = false;

namespace {
PanelPages installed;
}

void installPanelPages(const PanelPages& pages) { installed = pages; }

void buildPage(PanelPageType type, const PageRequest& request) {
  if (type > pageNone && type < kPanelPageTypes && installed.builders[type])
    installed.builders[type](request);
  else
    clearPage();
}

void clearPage() {
  if (installed.clearPage) installed.clearPage();
}

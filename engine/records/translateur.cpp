/*
 * Clones a translator with its shared step cursors back before the first chord, and looks up the
 * records its runtime indexes name.
 */
#include "engine/records/translateur.h"

std::unique_ptr<TavuTranslateur> cloneTranslateur(const TavuTranslateur* source) {
  auto clone = cloneOrDefault(source);
  clone->sharedCursors = filled<kSharedCursors>(-1);
  return clone;
}

StyleRecord* currentStyleOf(const TavuTranslateur& translator) {
  return translator.listestyle.at(translator.currentStyle);
}

CellRecord* currentCellOf(const StyleRecord& style) { return style.listecellule.at(style.currentCell); }

/*
 * Pairs an owned, untyped record with its kind, which tells freeItem the type to delete.
 */
#include "app/edit/item_clipboard.h"

#include "app/edit/item_operations.h"

ItemClipboard::~ItemClipboard() { clear(); }

bool ItemClipboard::copy(int kind, const void* record, int measure) {
  // Copied before hold() frees the old record, so a null result loses nothing.
  void* copied = copyItem(kind, record, measure);
  if (!copied) return false;
  hold(kind, copied);
  return true;
}

void ItemClipboard::hold(int kind, void* copy) {
  clear();
  kind_ = kind;
  record_ = copy;
}

void ItemClipboard::clear() {
  if (record_) freeItem(kind_, record_);
  kind_ = -1;
  record_ = nullptr;
}

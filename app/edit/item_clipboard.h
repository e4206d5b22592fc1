#pragma once
// The Edit menu's clipboard of tree items: a copy, its own, of the one
// record last copied or cut, and the kind of item it came from.

class ItemClipboard {
 public:
  ItemClipboard() = default;
  ~ItemClipboard();
  ItemClipboard(const ItemClipboard&) = delete;
  ItemClipboard& operator=(const ItemClipboard&) = delete;

  // Holds a copy of the record of an item of `kind` (of a measure: its
  // events, `measure` naming it) in place of what it held; false, keeping
  // what it held, for a kind that has no copy.
  bool copy(int kind, const void* record, int measure);
  // Takes `copy`, a record of an item of `kind`, in place of what it held.
  void hold(int kind, void* copy);
  void clear();

  // The kind of the item copied; -1 when empty.
  int kind() const { return kind_; }
  // The copy; null when empty.
  const void* record() const { return record_; }
  // Whether it holds a record copied from an item of `kind`.
  bool holds(int kind) const { return record_ && kind_ == kind; }

 private:
  int kind_ = -1;
  void* record_ = nullptr;
};

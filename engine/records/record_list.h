#pragma once
// The fixed-capacity list that every document record uses for its children:
// owned entries 0..count-1, no gaps, an insertion beyond the capacity
// refused. Copying a list clones its entries with the element's clone
// function (so a copied list never shares a record); assigning one keeps the
// target's armedIndex.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
using CloneFunction = std::unique_ptr<T> (*)(const T* source);

// A copy of the source, or a record with its defaults when there is none.
template <typename T>
std::unique_ptr<T> cloneOrDefault(const T* source) {
  return source ? std::make_unique<T>(*source) : std::make_unique<T>();
}

// Replaces the content of an existing record by a copy of another, keeping
// the record itself in place; nothing when either is missing.
template <typename T>
void assignRecord(T* target, const T* source) {
  if (target && source && target != source) *target = *source;
}

// Whether a list has an armedIndex, and whether a clone of the list keeps it.
enum class Armed { no, kept, resetOnClone };

struct NoArmedIndex {};
struct ArmedIndex {
  int armedIndex = -1;  // the entry a selector has armed, -1 none
};

template <typename T, int Capacity, CloneFunction<T> Clone = cloneOrDefault<T>, Armed Mode = Armed::no>
class RecordList : public std::conditional_t<Mode == Armed::no, NoArmedIndex, ArmedIndex> {
  using Base = std::conditional_t<Mode == Armed::no, NoArmedIndex, ArmedIndex>;

 public:
  static constexpr int kCapacity = Capacity;
  // A copy made as the list makes its own (a default record for none).
  static std::unique_ptr<T> cloneRecord(const T* source) { return Clone(source); }

  RecordList() = default;
  RecordList(const RecordList& source) : Base(Mode == Armed::resetOnClone ? Base() : static_cast<const Base&>(source)) {
    cloneEntries(source);
  }
  RecordList& operator=(const RecordList& source) {
    if (this != &source) {
      clear();
      cloneEntries(source);
    }
    return *this;
  }
  // A list moved from is empty, and arms nothing.
  RecordList(RecordList&& source) noexcept
      : Base(std::exchange(static_cast<Base&>(source), Base())), entries_(std::exchange(source.entries_, {})) {}
  RecordList& operator=(RecordList&& source) noexcept {
    if (this != &source) {
      Base::operator=(std::exchange(static_cast<Base&>(source), Base()));
      entries_ = std::exchange(source.entries_, {});
    }
    return *this;
  }

  int count() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  // The entry at `index`, or null outside 0..count-1.
  T* at(int index) const { return index >= 0 && index < count() ? entries_[index].get() : nullptr; }

  // Inserts a clone of `source` (the defaults when null) after `position`;
  // -1 appends, a position past the end appends. Refused (null) when the
  // list is full or the place would be `limit` or beyond.
  T* insert(const T* source, int position, int limit = Capacity) {
    if (position < -1) return nullptr;
    int index = position == -1 ? count() : position + 1;
    if (!canInsertAt(index, limit)) return nullptr;
    return insertAt(Clone(source), index);
  }

  // Whether insertAt would take a record at `index`.
  bool canInsertAt(int index, int limit = Capacity) const {
    return index >= 0 && count() < Capacity && index < limit && index < Capacity;
  }
  // Takes `record` at `index` (lowered to the count), moving the entries
  // from there up by one; the caller checked canInsertAt.
  T* insertAt(std::unique_ptr<T> record, int index) {
    if (index > count()) index = count();
    return entries_.insert(entries_.begin() + index, std::move(record))->get();
  }

  void swap(int a, int b) { std::swap(entries_[a], entries_[b]); }
  // Trades the entry at `index` for the one at `otherIndex` in `other`,
  // records moving by pointer, uncopied.
  void swapWith(int index, RecordList& other, int otherIndex) {
    std::swap(entries_[index], other.entries_[otherIndex]);
  }

  // Frees the entry and closes the gap; an index outside the list does nothing.
  void remove(int index) {
    if (index < 0 || index >= count()) return;
    entries_.erase(entries_.begin() + index);
  }

  void clear() { entries_.clear(); }

  // Range over the entries in use, as record pointers.
  class Iterator {
   public:
    explicit Iterator(const std::unique_ptr<T>* at) : at_(at) {}
    T* operator*() const { return at_->get(); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const std::unique_ptr<T>* at_;
  };
  Iterator begin() const { return Iterator(entries_.data()); }
  Iterator end() const { return Iterator(entries_.data() + entries_.size()); }

 private:
  void cloneEntries(const RecordList& source) {
    entries_.reserve(source.entries_.size());
    for (const auto& entry : source.entries_) entries_.push_back(Clone(entry.get()));
  }

  // Grown as entries come: a record with many lists stays small.
  std::vector<std::unique_ptr<T>> entries_;
};

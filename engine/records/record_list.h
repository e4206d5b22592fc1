#pragma once
// The fixed-capacity list that every document record uses for its children:
// owned entries 0..count-1, no gaps, an insertion beyond the capacity
// refused. Copying a list clones its entries with the element's clone
// function (so a copied list never shares a record); assigning one keeps the
// target's armedIndex.

#include <array>
#include <memory>
#include <type_traits>
#include <utility>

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
      : Base(std::exchange(static_cast<Base&>(source), Base())),
        entries_(std::move(source.entries_)),
        count_(std::exchange(source.count_, 0)) {}
  RecordList& operator=(RecordList&& source) noexcept {
    if (this != &source) {
      Base::operator=(std::exchange(static_cast<Base&>(source), Base()));
      entries_ = std::move(source.entries_);
      count_ = std::exchange(source.count_, 0);
    }
    return *this;
  }

  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The entry at `index`, or null outside 0..count-1.
  T* at(int index) const { return index >= 0 && index < count_ ? entries_[index].get() : nullptr; }

  // Inserts a clone of `source` (the defaults when null) after `position`;
  // -1 appends, a position past the end appends. Refused (null) when the
  // list is full or the place would be `limit` or beyond.
  T* insert(const T* source, int position, int limit = Capacity) {
    if (position < -1) return nullptr;
    int index = position == -1 ? count_ : position + 1;
    if (!canInsertAt(index, limit)) return nullptr;
    return insertAt(Clone(source), index);
  }

  // Whether insertAt would take a record at `index`.
  bool canInsertAt(int index, int limit = Capacity) const {
    return index >= 0 && count_ < Capacity && index < limit && index < Capacity;
  }
  // Takes `record` at `index` (lowered to the count), moving the entries
  // from there up by one; the caller checked canInsertAt.
  T* insertAt(std::unique_ptr<T> record, int index) {
    if (index > count_) index = count_;
    for (int i = count_; i > index; --i) entries_[i] = std::move(entries_[i - 1]);
    entries_[index] = std::move(record);
    ++count_;
    return entries_[index].get();
  }

  void swap(int a, int b) { std::swap(entries_[a], entries_[b]); }

  // Frees the entry and closes the gap; an index outside the list does nothing.
  void remove(int index) {
    if (index < 0 || index >= count_) return;
    for (int i = index; i + 1 < count_; ++i) entries_[i] = std::move(entries_[i + 1]);
    entries_[--count_].reset();
  }

  void clear() {
    for (int i = 0; i < count_; ++i) entries_[i].reset();
    count_ = 0;
  }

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
  Iterator end() const { return Iterator(entries_.data() + count_); }

 private:
  void cloneEntries(const RecordList& source) {
    for (int i = 0; i < source.count_; ++i) entries_[i] = Clone(source.entries_[i].get());
    count_ = source.count_;
  }

  std::array<std::unique_ptr<T>, Capacity> entries_{};
  int count_ = 0;
};

#pragma once
// The undo history of one document: four snapshots (whole copies) of the
// document, ordered by the document's undoCounter. An empty slot is
// neither older nor newer than the document.

#include <array>
#include <memory>

#include "engine/numeric_helpers.h"
#include "engine/records/record_list.h"

template <typename Document, CloneFunction<Document> Clone>
struct UndoRing {
  static constexpr int kSlots = 4;

  UndoRing() {
    for (auto& slot : snapshot) slot = Clone(nullptr);
  }
  UndoRing(const UndoRing&) = delete;
  UndoRing& operator=(const UndoRing&) = delete;

  // After an edit: a copy of the document becomes the newest snapshot.
  void record(Document& document) {
    storeStep(document);
    canUndo = true;
    canRedo = false;
  }

  // After a load or a new document: the history restarts with the
  // document alone, so no snapshot from before can come back.
  void reset(Document& document) {
    storeStep(document);
    for (int slot = 0; slot < kSlots; ++slot)
      if (slot != position) snapshot[slot].reset();
    canUndo = false;
    canRedo = false;
  }

  // Replaces the document by the previous snapshot when it is older. True
  // when the document was replaced.
  bool stepBack(std::unique_ptr<Document>& document) { return step(document, false); }
  // Replaces the document by the next snapshot when redo is possible and
  // that snapshot is newer.
  bool stepForward(std::unique_ptr<Document>& document) { return step(document, true); }

  std::array<std::unique_ptr<Document>, kSlots> snapshot;
  int position = 0;
  bool canUndo = false;
  bool canRedo = false;

 private:
  void storeStep(Document& document) {
    ++document.undoCounter;
    position = nextIndexWrap(position, kSlots);
    snapshot[position] = Clone(&document);
  }
  bool step(std::unique_ptr<Document>& document, bool forward) {
    auto along = [&](int from) { return forward ? nextIndexWrap(from, kSlots) : prevIndexWrap(from, kSlots); };
    // Back: an older snapshot; forward: a newer one.
    auto fits = [&](int slot, const Document& current) {
      return forward ? isNewer(slot, current) : isOlder(slot, current);
    };
    int slot = along(position);
    bool& ahead = forward ? canRedo : canUndo;
    bool& behind = forward ? canUndo : canRedo;
    if ((forward && !canRedo) || !fits(slot, *document)) {
      ahead = false;
      behind = true;
      return false;
    }
    document = Clone(snapshot[slot].get());
    position = slot;
    ahead = fits(along(slot), *document);
    behind = true;
    return true;
  }
  bool isOlder(int slot, const Document& document) const {
    return snapshot[slot] && snapshot[slot]->undoCounter < document.undoCounter;
  }
  bool isNewer(int slot, const Document& document) const {
    return snapshot[slot] && snapshot[slot]->undoCounter > document.undoCounter;
  }
};

/*
 * Drives an undo ring of document snapshots through a small wrapper and checks which states come
 * back. An edit changes the document and then records it, so the newest snapshot equals the
 * document and an undo goes to the one before. A load starts a fresh document and resets the ring
 * with it, which cuts off the earlier history. The tests read the outcome as the document's name,
 * or as "refused" when the ring declines the step.
 */
#include "engine/records/undo_ring.h"

#include <gtest/gtest.h>

#include "engine/records/translateur.h"

namespace {
// A translator whose name tells which state it is.
struct History {
  // Cloning null gives a usable document, which edit relies on: it writes the name without a
  // check.
  std::unique_ptr<TavuTranslateur> document = cloneTranslateur(nullptr);
  UndoRing<TavuTranslateur, cloneTranslateur> ring;

  void edit(const std::string& state) {
    document->name = state;
    ring.record(*document);
  }
  void load(const std::string& state) {
    document = cloneTranslateur(nullptr);
    document->name = state;
    ring.reset(*document);
  }
  std::string undo() { return ring.stepBack(document) ? document->name : "refused"; }
  std::string redo() { return ring.stepForward(document) ? document->name : "refused"; }
};
}  // namespace

TEST(UndoRing, ANewRingHasNothingToUndo) {
  History history;
  for (const auto& snapshot : history.ring.snapshot) EXPECT_EQ(snapshot->undoCounter, 0);
  EXPECT_EQ(history.undo(), "refused");
  EXPECT_EQ(history.redo(), "refused");
}

TEST(UndoRing, StepsBackAtMostThreeTimesAndForwardAgain) {
  History history;
  history.load("loaded");
  // With "loaded" that makes five states, but the ring keeps four, the current one included:
  // "loaded" drops out and the third undo ends at "a".
  for (const char* state : {"a", "b", "c", "d"}) history.edit(state);
  EXPECT_EQ(history.undo(), "c");
  EXPECT_TRUE(history.ring.canRedo);
  EXPECT_EQ(history.undo(), "b");
  EXPECT_EQ(history.undo(), "a");
  EXPECT_FALSE(history.ring.canUndo);
  EXPECT_EQ(history.undo(), "refused");
  EXPECT_EQ(history.redo(), "b");
  EXPECT_EQ(history.redo(), "c");
  EXPECT_EQ(history.redo(), "d");
  EXPECT_FALSE(history.ring.canRedo);
  EXPECT_EQ(history.redo(), "refused");
}

TEST(UndoRing, AfterALoadNothingFromBeforeComesBack) {
  History history;
  history.load("first");
  history.edit("a");
  history.edit("b");
  // Leaves "b" ahead of the document, so a redo would succeed if the load did not cut it off.
  history.undo();
  // A new load restarts the counter at 0: older snapshots with higher
  // counters must not pass for newer ones.
  history.load("second");
  EXPECT_EQ(history.redo(), "refused");
  EXPECT_EQ(history.undo(), "refused");
  history.edit("x");
  EXPECT_EQ(history.undo(), "second");
  EXPECT_FALSE(history.ring.canUndo);
  EXPECT_EQ(history.undo(), "refused");
}

TEST(UndoRing, AfterALoadNoOlderSnapshotComesBackByRedoEither) {
  History history;
  history.load("first");
  for (const char* state : {"a", "b", "c"}) history.edit(state);  // every slot holds the old history
  history.load("second");
  history.edit("x");
  EXPECT_EQ(history.undo(), "second");
  EXPECT_EQ(history.redo(), "x");
  EXPECT_EQ(history.redo(), "refused");
  EXPECT_EQ(history.undo(), "second");
  EXPECT_EQ(history.undo(), "refused");
}

TEST(UndoRing, ANewEditAfterUndoDisablesRedo) {
  History history;
  history.load("loaded");
  history.edit("a");
  history.edit("b");
  EXPECT_EQ(history.undo(), "a");
  history.edit("c");
  EXPECT_FALSE(history.ring.canRedo);
  EXPECT_EQ(history.redo(), "refused");
  EXPECT_EQ(history.document->name, "c");
  // "c" took the place of "b" after "a", so one undo from "c" lands on "a".
  EXPECT_EQ(history.undo(), "a");
}

#pragma once
// Comparisons of the fields that the score document stores, and the full
// score of the document tests.

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "engine/records/partition.h"
#include "tests/documents/full_score_document.h"
#include "tests/documents/stored_fields.h"

inline void expectSame(const ScoreEvent& a, const ScoreEvent& b) {
  EXPECT_EQ(std::tie(a.start, a.duration, a.gracenote, a.name, a.params),
            std::tie(b.start, b.duration, b.gracenote, b.name, b.params));
  expectSame(a.chord, b.chord);
}

inline void expectSame(const SystemRecord& a, const SystemRecord& b) {
  EXPECT_EQ(std::tie(a.name, a.key, a.mode, a.params), std::tie(b.name, b.key, b.mode, b.params));
  expectSame(a.tuning, b.tuning);
  expectSameList(a.events, b.events);
}

inline std::vector<int> playOrder(const TavuPartition& score) {
  return {score.order.system.begin(), score.order.system.begin() + score.order.count};
}

inline void expectSame(const TavuPartition& a, const TavuPartition& b) {
  EXPECT_EQ(std::tie(a.name, a.composer, a.info, a.copyright, a.params, a.trackNames),
            std::tie(b.name, b.composer, b.info, b.copyright, b.params, b.trackNames));
  EXPECT_EQ(std::tie(a.voice, a.display, a.playmode, a.staffmode, a.keyshift),
            std::tie(b.voice, b.display, b.playmode, b.staffmode, b.keyshift));
  EXPECT_EQ(playOrder(a), playOrder(b));
  expectSame(a.tuning, b.tuning);
  expectSameList(a.curves, b.curves);
  expectSameList(a.systems, b.systems);
}

// Every list at its capacity: 63 systems before the end marker, the first
// with 8000 events, and 64 play-order entries.
inline std::unique_ptr<TavuPartition> fullPartition() {
  return full_score::make(SystemList::kCapacity - 1, ScoreEventList::kCapacity);
}

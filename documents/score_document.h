#pragma once
// The score document (.tvp): the `score` element with the texts, curves,
// tuning and track assignments of the score, its systems with their events
// and the play order of the systems; and its save and load.

#include <string>

#include "documents/document_load.h"
#include "documents/element_table.h"
#include "engine/records/partition.h"

// One event of a system, through a reference (an event cannot be copied);
// its chord is always written.
struct ScoreEventRef {
  ScoreEvent* event;
};
const ElementDescription<ScoreEventRef>& scoreEventElement();
// One system; its events are put in time order once read.
const ElementDescription<SystemRecord>& scoreSystemElement();
// The document element. The end-marker system and the last play-order entry
// are not written: reading re-creates them after what the file adds, so an
// overlay puts its systems before the score's own end marker and its items
// index the systems as they then stand. An item naming no system is dropped.
// A `voice`t or `display`t attribute that is missing unassigns track t.
const ElementDescription<TavuPartition>& partitionElement();

// Writes the loaded solution's score to its file, as plain XML or as a ZIP
// archive, replacing the old file only once the new one is complete. False,
// with the reason logged, when there is no score or the save failed. Runs on
// the GUI thread; only reads the record.
bool savePartitionXml(bool plainXml);

// Replaces the loaded solution's score by one read from `path` (an empty
// path: a default score), or with the root's `include` 1 adds the file's
// content to the current score. False, with the reason logged and the score
// untouched, when the file is missing, damaged, hostile or holds no score.
// Runs on the GUI thread inside the engine lock pair.
bool loadPartitionXml(const std::string& path);
// The halves of that load: reading and parsing the file, and filling a new
// score from it, which need no lock (the copy of `current` that a file with
// `include` 1 is read over aside); then installing it, inside the lock.
OpenedDocument openPartitionFile(const std::string& path);
std::unique_ptr<TavuPartition> readPartition(const OpenedDocument& opened, const TavuPartition* current);
bool installPartition(const OpenedDocument& opened);

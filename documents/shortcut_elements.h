#pragma once
// The elements that store computer-keyboard shortcuts (`key` and
// `listekey`), used by the hardware document and by the shortcut list file
// that moves a set of shortcuts between hardware documents.

#include <memory>
#include <string>

#include "documents/element_table.h"
#include "engine/records/shortcut.h"

// Every attribute always written.
const ElementDescription<ShortcutRecord>& keyElement();

// The hardware document keeps `listekey` with its velocity values even for
// no shortcut, so that they survive; the list file leaves it out.
enum class EmptyKeyList { written, omitted };

// `listekey` over any record with `shortcuts`, `veloamplifier` and
// `veloduration`: the hardware record, or a ShortcutSet.
template <typename R>
const ElementDescription<R>& keyListElement(EmptyKeyList empty) {
  auto describe = [](EmptyKeyList whenEmpty) {
    ElementDescription<R> description{
        .name = "listekey",
        .fields =
            {
                Field<R>::integer("veloamplifier", &R::veloamplifier, 150, WriteWhen::always),
                Field<R>::integer("veloduration", &R::veloduration, 0, WriteWhen::always),
                Field<R>::list(std::nullopt, &R::shortcuts, keyElement()),
            },
    };
    if (whenEmpty == EmptyKeyList::omitted) description.writtenIf = [](const R& r) { return !r.shortcuts.empty(); };
    return description;
  };
  static const ElementDescription<R> written = describe(EmptyKeyList::written);
  static const ElementDescription<R> omitted = describe(EmptyKeyList::omitted);
  return empty == EmptyKeyList::written ? written : omitted;
}

// What a shortcut list file holds.
struct ShortcutSet {
  ShortcutList shortcuts;
  int veloduration = 0;
  int veloamplifier = 150;
};

// Writes the list file at `path` (a ZIP archive with one entry) atomically;
// false, logged as an error, when it could not be written.
bool saveShortcutsXml(const std::string& path, const ShortcutSet& set);

// Reads a list file in either container, of an archive the entry every
// document reader takes (readDocumentText). The velocity values of the result
// are the file's, or the given ones where the file has none; its list holds
// the file's shortcuts (none when the file has no `listekey`). Null for an
// empty path, or with the reason logged as an error for a file that cannot
// be read. Nothing is installed: the caller replaces the hardware record's
// shortcuts and values under the engine lock.
std::unique_ptr<ShortcutSet> loadShortcutsXml(const std::string& path, int veloamplifier, int veloduration);

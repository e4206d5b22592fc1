#pragma once
// Preset lists (element `progs`) wherever they are stored: in the user and
// hardware documents and in preset files of their own; and the file of
// example scores offered to a beginner.

#include <memory>
#include <string>

#include "documents/element_table.h"
#include "engine/records/curves_programmes.h"
#include "engine/solution.h"

// Every set is written, in list order; nothing for an empty list.
void writeProgs(wxXmlNode* parent, const PresetList& list, const ElementContext& context);
// Replaces the list by the sets of `progs`, each marked as a preset with its
// programmes, up to the list's capacity ("XML PROG : %s overflow" for the
// rest). False, the list untouched, for no element.
bool readProgs(const wxXmlNode* progs, PresetList& list, const ElementContext& context);

// `progs` over a record's preset list; an overlay replaces the list too.
template <typename R>
Field<R> progsField(PresetList R::*member) {
  return Field<R>::custom(
      "progs",
      [member](wxXmlNode* parent, const R& record, const ElementContext& context) {
        writeProgs(parent, record.*member, context);
      },
      [member](const wxXmlNode* progs, R& record, const ElementContext& context) {
        readProgs(progs, record.*member, context);
      },
      [member](const R& record) { return !(record.*member).empty(); });
}

// The presets of a file in either container, or null when it is missing or
// unreadable (logged as an error for a damaged file).
std::unique_ptr<PresetList> loadPresetsXml(const std::string& path);
// The built-in preset lists of the user's data folder.
BuiltInPresetLists loadBuiltInPresetLists();
// Writes a preset file (a ZIP archive with one entry) atomically; false, with
// the reason logged, when the list is null or the save failed.
bool savePresetsXml(const std::string& path, const PresetList* list);

// Fills the loaded solution's beginner list from the file at `path`: up to
// eight example scores, a score file that is not here leaving its entry's
// file empty. False, the list unchanged, when the file cannot be read.
bool loadBeginnerListXml(const std::string& path);

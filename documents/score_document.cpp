/*
 * Maps a score record to and from XML through tables of fields, and drives its save and load.
 * Three descriptions nest: partitionElement reaches the systems, scoreSystemElement the events of
 * one system, and scoreEventElement a single event. Reading depends on order: the systems go in
 * first, then finishPartition clears the missing track assignments, places the play order, whose
 * numbers are system indexes, and falls back to playing the systems in sequence. On loading,
 * openPartitionFile parses the file and installPartition builds a complete new score before it
 * replaces the one in currentSolution, so a failed read changes nothing there.
 */
#include "documents/score_document.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/atomic_save.h"
#include "documents/document_file.h"
#include "documents/fx_elements.h"
#include "documents/item_elements.h"
#include "documents/translator_document.h"
#include "documents/tuning_elements.h"
#include "engine/solution.h"

namespace {
using EventField = Field<ScoreEventRef>;
using SystemField = Field<SystemRecord>;
using ScoreField = Field<TavuPartition>;

// The end marker is the last system, so its index is also the number of systems before it: with
// three systems it is 2, and 0 and 1 are the real ones. An empty list gives -1.
int endMarkerOf(const TavuPartition& score) { return score.systems.count() - 1; }

// Turns a member of ScoreEvent into the accessor a field of ScoreEventRef needs. The reference
// returned lies in the event itself, so reading through a ref changes the event, and the ref must
// point to a live one.
template <auto Member>
auto& eventMember(ScoreEventRef& ref) {
  return ref.event->*Member;
}

// The toolkit appends a child by walking its siblings, which a system's
// thousands of events would make quadratic: each is written on its own and
// put in front, last first. The compiler's measure fillers are its own.
void writeEvents(wxXmlNode* parent, const SystemRecord& system, const ElementContext& context) {
  wxXmlNode* list = appendElement(parent, "listeevent");
  // Each event is built in this holder, which is empty again by the next turn, so appending to it
  // has no siblings to walk.
  wxXmlNode holder(wxXML_ELEMENT_NODE, "listeevent");
  // Going from last to first while inserting at the front leaves the list in ascending order:
  // events 0, 1, 2 are inserted as 2, 1, 0 and end up as 0, 1, 2.
  for (int i = system.events.count() - 1; i >= 0; --i) {
    if (system.events.at(i)->measureFiller) continue;
    writeElement(&holder, scoreEventElement(), ScoreEventRef{system.events.at(i)}, context);
    if (wxXmlNode* event = holder.GetChildren()) {
      // RemoveChild detaches the node without deleting it. It has to come before the insertion, or
      // the holder's destructor would free a node that the list also owns.
      holder.RemoveChild(event);
      list->InsertChild(event, list->GetChildren());
    }
  }
}

// Decides whether `listeevent` is written: a system that is empty or has nothing but measure
// fillers gets no such element. The test must match the one that skips fillers in writeEvents.
bool holdsOwnEvents(const SystemRecord& system) {
  for (const ScoreEvent* event : system.events)
    if (!event->measureFiller) return true;
  return false;
}

void readEvents(const wxXmlNode* list, SystemRecord& system, const ElementContext& context) {
  const std::string& name = scoreEventElement().name;
  for (const wxXmlNode* node = findChildElement(list, name); node; node = findNextSiblingElement(node, name)) {
    // Checked before the insertion, so a file with too many events keeps those that fit; they are
    // still sorted and numbered below.
    if (system.events.count() == ScoreEventList::kCapacity) {
      wxLogMessage("XML : %s overflow", name.c_str());
      break;
    }
    // The event is created in the system's list first and then filled in place through the ref, as
    // ScoreEventRef holds only a pointer.
    ScoreEventRef ref{system.events.insert(nullptr, -1)};
    readElement(node, scoreEventElement(), ref, context);
  }
  // The file's order is not relied on. Numbering must follow the sort, because nrEvenement has to
  // equal the event's index in the sorted list.
  sortScoreEvents(system);
  for (int i = 0; i < system.events.count(); ++i) system.events.at(i)->nrEvenement = i;
}

void writeSystems(wxXmlNode* parent, const TavuPartition& score, const ElementContext& context) {
  wxXmlNode* list = appendElement(parent, "listesystem");
  // Stops short of the end marker: of three systems, 0 and 1 are written.
  for (int i = 0; i < endMarkerOf(score); ++i) writeElement(list, scoreSystemElement(), *score.systems.at(i), context);
}

// Each system goes before the end marker, and the play order follows it.
void readSystems(const wxXmlNode* list, TavuPartition& score, const ElementContext& context) {
  const std::string& name = scoreSystemElement().name;
  for (const wxXmlNode* node = findChildElement(list, name); node; node = findNextSiblingElement(node, name)) {
    // The systems read before the overflow stay in the score, and the caller goes on with them.
    if (score.systems.count() == SystemList::kCapacity) {
      wxLogMessage("XML : %s overflow", name.c_str());
      return;
    }
    // The record joins both the list and the play order before its content is read, so the indexes
    // in the order keep matching the list.
    SystemRecord* system = insertSystemRecord(score.systems, score.order, nullptr, -1);
    if (!system) return;
    readElement(node, scoreSystemElement(), *system, context);
  }
}

void writePlayOrder(wxXmlNode* parent, const TavuPartition& score, const ElementContext&) {
  wxXmlNode* list = appendElement(parent, "ordersystem");
  // The bound leaves out the last entry, which stands for the end marker. Writing it as `i + 1 <
  // count` also copes with a count of 0.
  for (int i = 0; i + 1 < score.order.count; ++i)
    setIntAttribute(appendElement(list, "item"), "system", score.order.system[i]);
}

// Items index the systems as they stand once the file's are in, so they are
// read after them; the compiler indexes the systems with them unchecked.
void readPlayOrder(const wxXmlNode* list, TavuPartition& score) {
  OrderSystem& order = score.order;
  const int endMarker = endMarkerOf(score);
  // Guarantees the one slot that the shifting below moves along; its value is set at the end, so
  // what it holds now does not matter.
  if (order.count == 0) order.count = 1;
  for (const wxXmlNode* node = findChildElement(list, "item"); node; node = findNextSiblingElement(node, "item")) {
    // An item without a `system` attribute keeps this start value and so stands for the end
    // marker.
    int system = endMarker;
    getLongAttr(node, "system", system);
    if (system < 0 || system > endMarker) continue;
    if (order.count == kMaxSystems) {
      wxLogMessage("XML : %s overflow", "ordersystem");
      break;
    }
    // Puts the item in front of the closing entry. With end marker 2, an order of just {2} and the
    // items 1 and 0, the order becomes {1, 2} and then {1, 0, 2}. The capacity test above keeps
    // the slot at `count` inside the array.
    order.system[order.count] = order.system[order.count - 1];
    order.system[order.count - 1] = system;
    ++order.count;
  }
  // Set again whatever the entry held, since the marker's index grows with each system inserted
  // before it.
  order.system[order.count - 1] = endMarker;
}

// Without an entry of its own the order would play nothing: the systems
// play in their order then, and the user is told.
void playSystemsInOrderWhenNoneIsGiven(TavuPartition& score) {
  OrderSystem& order = score.order;
  const int endMarker = endMarkerOf(score);
  // A count of 1 means that only the closing entry is there. An end marker below 1 means there is
  // no system to play, so nothing is changed and the user gets no message.
  if (order.count != 1 || endMarker < 1) return;
  // The end marker is included as the closing entry: with end marker 2 the order becomes {0, 1, 2}
  // and its count 3.
  for (int system = 0; system <= endMarker; ++system) order.system[system] = system;
  order.count = endMarker + 1;
  wxLogMessage("%s", wxGetTranslation("La partition n'a pas d'ordre de jeu : ses systemes sont joues dans l'ordre"));
}

// The older form of the voices' play modes, one `voice` child per voice.
void readOldVoices(const wxXmlNode* first, TavuPartition& score, const ElementContext&) {
  // The position among the `voice` children gives the index. A child without `mode` leaves its
  // voice's play mode alone but still uses up a number, and children after the fourth are ignored,
  // as playmode has four entries.
  int voice = 0;
  for (const wxXmlNode* node = first; node && voice < 4; node = findNextSiblingElement(node, "voice"), ++voice)
    getLongAttr(node, "mode", score.playmode[voice]);
}

// A field for reading only. Its writer is null, so both the predicate and WriteWhen::never must
// keep it from being written.
ScoreField oldVoicesField() {
  ScoreField field = ScoreField::custom("voice", nullptr, readOldVoices, [](const TavuPartition&) { return false; });
  field.when = WriteWhen::never;
  return field;
}

// Makes a field for one entry of an array, with the index joined to the name: "playmode" and 2
// give `playmode2`. The accessor captures by value because the field outlives this call.
template <std::size_t N>
ScoreField indexedField(const std::string& name, std::array<int, N> TavuPartition::*member, int index,
                        int defaultValue) {
  return ScoreField::integer(
      name + std::to_string(index), [member, index](TavuPartition& score) -> int& { return (score.*member)[index]; },
      defaultValue);
}

// Written while the track is assigned; missing, it is not (see finishPartition).
ScoreField trackField(const std::string& name, std::array<int, 16> TavuPartition::*member, int track) {
  // Any value from 0 up counts as assigned, so 0 is written too; -1 is the unassigned value.
  return indexedField(name, member, track, -1).writtenOnlyIf([member, track](const TavuPartition& score) {
    return (score.*member)[track] >= 0;
  });
}

// Shared by partitionFields and finishPartition, so that an attribute written only while assigned
// is also one that is reset when missing. A pair added here gets both.
constexpr std::array<std::pair<const char*, std::array<int, 16> TavuPartition::*>, 2> kTrackAssignments{{
    {"voice", &TavuPartition::voice},
    {"display", &TavuPartition::display},
}};

// Completes what the fields cannot settle one by one. When a file is read over a copy of the
// current score, the copy's assignments would survive a missing attribute, so each missing one is
// set to -1 here.
void finishPartition(const wxXmlNode* element, TavuPartition& score, const TavuPartition&) {
  for (auto [name, member] : kTrackAssignments)
    for (int track = 0; track < 16; ++track) {
      // Only the presence of the attribute matters here; the value itself is stored by the track's
      // own field.
      int value = 0;
      if (!getLongAttr(element, name + std::to_string(track), value)) (score.*member)[track] = -1;
    }
  readPlayOrder(findChildElement(element, "ordersystem"), score);
  // Must follow readPlayOrder, since it takes a count of 1 to mean that no entry was given.
  playSystemsInOrderWhenNoneIsGiven(score);
}

// Built in code because many names carry an index: four play modes, two staves and sixteen tracks.
std::vector<ScoreField> partitionFields() {
  std::vector<ScoreField> fields{oldVoicesField()};
  for (int voice = 0; voice < 4; ++voice)
    fields.push_back(indexedField("playmode", &TavuPartition::playmode, voice, 1));
  for (int staff = 0; staff < 2; ++staff) {
    fields.push_back(indexedField("staffmode", &TavuPartition::staffmode, staff, 1));
    fields.push_back(indexedField("keyshift", &TavuPartition::keyshift, staff, 0));
  }
  // The tracks form the outer loop, so the fields alternate: `voice0`, `display0`, `voice1`,
  // `display1` and so on.
  for (int track = 0; track < 16; ++track)
    for (auto [name, member] : kTrackAssignments) fields.push_back(trackField(name, member, track));
  fields.push_back(ScoreField::child<TrackNames>(&TavuPartition::trackNames, trackNamesElement()));
  fields.push_back(ScoreField::child<Tuning>(&TavuPartition::tuning, tuningElement()));
  // Read by finishPartition, once the systems are.
  fields.push_back(ScoreField::custom(
      "ordersystem", writePlayOrder, [](const wxXmlNode*, TavuPartition&, const ElementContext&) {},
      [](const TavuPartition&) { return true; }));
  fields.push_back(
      ScoreField::custom("listesystem", writeSystems, readSystems, [](const TavuPartition&) { return true; }));
  fields.push_back(fxListField(&TavuPartition::curves));
  fields.push_back(ScoreField::child<ItemParams>(&TavuPartition::params, propageElement()));
  fields.push_back(ScoreField::text(FieldType::textElement, "copyright", &TavuPartition::copyright));
  fields.push_back(ScoreField::text(FieldType::textElement, "info", &TavuPartition::info));
  fields.push_back(ScoreField::text(FieldType::textElement, "composer", &TavuPartition::composer));
  fields.push_back(ScoreField::text(FieldType::textElement, "name", &TavuPartition::name));
  return fields;
}
}  // namespace

// Start and duration are written even when 0. The description is a local static, built on the
// first call and then shared.
const ElementDescription<ScoreEventRef>& scoreEventElement() {
  static const ElementDescription<ScoreEventRef> description{
      .name = "event",
      .fields =
          {
              EventField::flag("gracenote", eventMember<&ScoreEvent::gracenote>, 0),
              EventField::integer("start", eventMember<&ScoreEvent::start>, 0, WriteWhen::always),
              EventField::integer("duration", eventMember<&ScoreEvent::duration>, 0, WriteWhen::always),
              EventField::child<ChordRecord>(eventMember<&ScoreEvent::chord>, chordElement()),
              EventField::child<ItemParams>(eventMember<&ScoreEvent::params>, propageElement()),
              EventField::text(FieldType::textElement, "name", eventMember<&ScoreEvent::name>),
          },
  };
  return description;
}

const ElementDescription<SystemRecord>& scoreSystemElement() {
  static const ElementDescription<SystemRecord> description{
      .name = "system",
      .fields =
          {
              SystemField::integer("key", &SystemRecord::key, 0, WriteWhen::always),
              SystemField::integer("mode", &SystemRecord::mode, 0, WriteWhen::always),
              SystemField::text(FieldType::textElement, "name", &SystemRecord::name),
              SystemField::custom("listeevent", writeEvents, readEvents, holdsOwnEvents),
              SystemField::child<Tuning>(&SystemRecord::tuning, tuningElement()),
              SystemField::child<ItemParams>(&SystemRecord::params, propageElement()),
          },
  };
  return description;
}

// finishPartition is attached as finishRead because the play order can only be checked once the
// number of systems is known.
const ElementDescription<TavuPartition>& partitionElement() {
  static const ElementDescription<TavuPartition> description{
      .name = "score",
      .fields = partitionFields(),
      .finishRead = finishPartition,
  };
  return description;
}

// The target is the solution's own filescore, and the same path gives the folder passed in the
// context.
bool savePartitionXml(bool plainXml) {
  if (!currentSolution || !currentSolution->score) return false;
  const std::string& path = currentSolution->filescore;
  std::unique_ptr<wxXmlDocument> document = newDocumentXml(DocumentRoot::settings);
  writeElement(document->GetRoot(), partitionElement(), *currentSolution->score,
               ElementContext{documentFolderOf(path)});
  return saveDocumentFile(*document, path, plainXml);
}

OpenedDocument openPartitionFile(const std::string& path) { return openDocumentFile(path, partitionElement().name); }

// The filling callback reports success whatever it reads, so a null result comes from
// readDocumentRecord, not from the content of a field.
std::unique_ptr<TavuPartition> readPartition(const OpenedDocument& opened, const TavuPartition* current) {
  return readDocumentRecord(opened, Overlay::allowed, current, clonePartition,
                            [](const wxXmlNode& element, TavuPartition& score, const std::string& folder) {
                              readElement(&element, partitionElement(), score, ElementContext{folder});
                              return true;
                            });
}

// The new score is finished before the old one is replaced. The current score is passed only as
// the base for a file that adds to it.
bool installPartition(const OpenedDocument& opened) {
  if (!currentSolution) return false;
  std::unique_ptr<TavuPartition> score = readPartition(opened, currentSolution->score.get());
  if (!score) return false;
  currentSolution->score = std::move(score);
  return true;
}

bool loadPartitionXml(const std::string& path) { return installPartition(openPartitionFile(path)); }

/*
 * Keeps a score's events in time order and its play order in step with its systems. Inserting an
 * event clones it, renumbers the list, then swaps it into place, so each step relies on the
 * indexes the previous one left. Inserting or removing a system rewrites the play-order entries,
 * since these are plain indexes into the system list. A whole score can be copied, or framed
 * without its systems, read over, and then given the source's systems by pointer swaps.
 */
#include "engine/records/partition.h"

#include <wx/intl.h>
#include <wx/log.h>

std::unique_ptr<ScoreEvent> cloneScoreEvent(const ScoreEvent* source, int start, int duration) {
  auto event = std::make_unique<ScoreEvent>();
  if (!source) {
    event->start = start;
    event->duration = duration;
    return event;
  }
  // The owned layout groups make ScoreEvent uncopyable, so the copy goes field by field; a field
  // added to the struct stays at its default in copies until it is listed here.
  event->chord = source->chord;
  event->start = source->start;
  event->duration = source->duration;
  event->gracenote = source->gracenote;
  event->name = source->name;
  event->params = source->params;
  event->measureFiller = source->measureFiller;
  event->nrSysteme = source->nrSysteme;
  event->nrEvenement = source->nrEvenement;
  event->nrUniteSysteme = source->nrUniteSysteme;
  event->nrMesure = source->nrMesure;
  event->nrUnite = source->nrUnite;
  event->nrTick = source->nrTick;
  event->nrTickDebutMesure = source->nrTickDebutMesure;
  event->nbUnite = source->nbUnite;
  event->nbTick = source->nbTick;
  event->nbTickEvenement = source->nbTickEvenement;
  event->nbTickSynthese = source->nbTickSynthese;
  event->selectionne = source->selectionne;
  return event;
}

std::unique_ptr<ScoreEvent> copyScoreEvent(const ScoreEvent* source) { return cloneScoreEvent(source, 0, 0); }

namespace {
void renumberEvents(ScoreEventList& list, int from) {
  for (int i = from; i < list.count(); ++i) list.at(i)->nrEvenement = i;
}

// The first differing pair decides: measure 2, unit 1 against measure 2, unit 0 gives 1, and the
// ticks are not looked at.
int compareKeys(std::initializer_list<std::pair<int, int>> keys) {
  for (auto [a, b] : keys)
    if (a != b) return a < b ? -1 : 1;
  return 0;
}

bool goesBefore(const ScoreEvent& a, const ScoreEvent& b) {
  int byStart = compareScoreEventStart(a, b);
  return byStart < 0 || (byStart == 0 && compareScoreEventLength(a, b) < 0);
}

void swapEvents(ScoreEventList& list, int a, int b) {
  list.swap(a, b);
  list.at(a)->nrEvenement = a;
  list.at(b)->nrEvenement = b;
}
}  // namespace

int compareScoreEventStart(const ScoreEvent& a, const ScoreEvent& b) {
  // One start of -1 is enough to send both events to the compiled positions, which must then be up
  // to date.
  if (a.start != -1 && b.start != -1) return compareKeys({{a.start, b.start}});
  return compareKeys({{a.nrMesure, b.nrMesure}, {a.nrUnite, b.nrUnite}, {a.nrTick, b.nrTick}});
}

int compareScoreEventLength(const ScoreEvent& a, const ScoreEvent& b) {
  if (a.start != -1 && b.start != -1) return compareKeys({{a.duration, b.duration}});
  return compareKeys({{a.nbUnite, b.nbUnite}, {a.nbTick, b.nbTick}});
}

bool insertScoreEventSorted(ScoreEventList& list, int index, bool bothWays) {
  if (index < 0 || index >= list.count()) return false;
  int at = index;
  // goesBefore is strict, so events equal in start and length keep their order and the loop ends.
  while (at > 0 && goesBefore(*list.at(at), *list.at(at - 1))) {
    swapEvents(list, at, at - 1);
    --at;
  }
  if (at == index && bothWays) {
    while (at + 1 < list.count() && goesBefore(*list.at(at + 1), *list.at(at))) {
      swapEvents(list, at, at + 1);
      ++at;
    }
  }
  return at != index;
}

void sortScoreEvents(SystemRecord& system) {
  // Insertion sort: events before i are already in order, so each one only needs to move back.
  for (int i = 0; i < system.events.count(); ++i) insertScoreEventSorted(system.events, i, false);
}

ScoreEvent* insertScoreEvent(ScoreEventList& list, const ScoreEvent* source, int position, int start, int duration) {
  int index = position == -1 ? list.count() : position + 1;
  if (!list.canInsertAt(index)) {
    wxLogMessage(wxGetTranslation("Too many events"));
    return nullptr;
  }
  ScoreEvent* event = list.insertAt(cloneScoreEvent(source, start, duration), index);
  // The clone carries its source's nrEvenement, and the sort below starts from that field, so
  // numbering comes first. insertAt lowers an index past the end, hence the min.
  renumberEvents(list, std::min(index, list.count() - 1));
  insertScoreEventSorted(list, event->nrEvenement, true);
  return event;
}

void removeScoreEvent(ScoreEventList& list, int index) {
  if (index < 0 || index >= list.count()) return;
  list.remove(index);
  renumberEvents(list, index);
}

ScoreEventList cloneScoreEventList(const ScoreEventList& list, int measure) {
  if (measure == -1) return list;
  ScoreEventList part;
  for (const ScoreEvent* event : list)
    if (event->nrMesure == measure) part.insertAt(copyScoreEvent(event), part.count());
  renumberEvents(part, 0);
  return part;
}

namespace {
// Entries that name no system (a damaged file, an older edit) are dropped,
// so nothing downstream indexes past the systems.
void dropOrderEntries(OrderSystem& order, auto&& drop) {
  int kept = 0;
  // Compacts in place: kept never passes i, so no entry is overwritten before it is read.
  for (int i = 0; i < order.count; ++i)
    if (!drop(order.system[i])) order.system[kept++] = order.system[i];
  order.count = kept;
}
}  // namespace

SystemRecord* insertSystemRecord(SystemList& systems, OrderSystem& order, const SystemRecord* source, int position) {
  int index = position == -2 ? systems.count() : position == -1 ? systems.count() - 1 : position + 1;
  if (!systems.canInsertAt(index)) return nullptr;
  index = std::min(index, systems.count());
  // Entries shift only once the insertion is certain, so a refusal leaves the play order
  // untouched. With three systems and order 0, 1, 2, position -1 gives index 2, and the order
  // becomes 0, 1, 3, still ending on the end marker.
  for (int i = 0; i < order.count; ++i)
    if (order.system[i] >= index) ++order.system[i];
  SystemRecord* system = systems.insertAt(cloneSystemRecord(source), index);
  dropOrderEntries(order, [&](int entry) { return entry < 0 || entry >= systems.count(); });
  return system;
}

void removeSystemRecord(SystemList& systems, OrderSystem& order, int index) {
  if (index < 0 || index >= systems.count()) return;
  systems.remove(index);
  // Dropping precedes the renumbering, or the next system's entries would take this index and be
  // dropped too. Removing 1 from 0, 1, 2 leaves 0, 2, then 0, 1.
  dropOrderEntries(order, [&](int entry) { return entry == index; });
  for (int i = 0; i < order.count; ++i)
    if (order.system[i] > index) --order.system[i];
  dropOrderEntries(order, [&](int entry) { return entry < 0 || entry >= systems.count(); });
}

void assignSystemList(SystemList& systems, OrderSystem& order, const SystemList& source) {
  assignRecord(&systems, &source);
  dropOrderEntries(order, [&](int entry) { return entry < 0 || entry >= systems.count(); });
}

std::unique_ptr<CompiledSlot> newCompiledSlot() { return std::make_unique<CompiledSlot>(); }

std::unique_ptr<OrderSystem> cloneOrderSystem(const OrderSystem* source) { return cloneOrDefault(source); }

TavuPartition::TavuPartition() {
  // Position -2 is required here: on an empty list -1 would give index -1 and a null result.
  SystemRecord* end = insertSystemRecord(systems, order, nullptr, -2);
  end->name = wxGetTranslation("Fin").utf8_string();
  insertScoreEvent(end->events, nullptr, -1, 0, 0);
  order.system[0] = 0;
  order.count = 1;
  tuning.tempo.actif = 1;
}

std::unique_ptr<TavuPartition> clonePartition(const TavuPartition* source) {
  auto clone = cloneOrDefault(source);
  clone->voiceNewSystem = {};
  clone->voiceActive = {};
  clone->trackUsed = {};
  clone->activeVoiceCount = 0;
  clone->pitchHigh1 = clone->pitchHigh2 = clone->pitchLow1 = clone->pitchLow2 = clone->pitchHigh3 = clone->pitchLow3 =
      0;
  clone->layoutCount = 0;
  clone->markPresent = {};
  clone->tuning.tempo.actif = 1;
  return clone;
}

std::unique_ptr<TavuPartition> clonePartitionFrame(TavuPartition& source) {
  // Set aside while the copy is made, the systems are not copied.
  SystemList systems = std::move(source.systems);
  std::unique_ptr<TavuPartition> frame = clonePartition(&source);
  source.systems = std::move(systems);
  // One default system per original keeps the count, so the copied play-order indexes still name
  // existing entries.
  for (int i = 0; i < source.systems.count(); ++i) frame->systems.insert(nullptr, -1);
  return frame;
}

void adoptSystems(TavuPartition& score, TavuPartition& source) {
  // With three source systems and five in the score after the read, 0 and 1 go to the same places
  // and 2 goes to 4, leaving the added systems at 2 and 3. The score must hold at least as many
  // systems as the source.
  const int sourceEnd = source.systems.count() - 1;
  for (int i = 0; i <= sourceEnd; ++i)
    score.systems.swapWith(i == sourceEnd ? score.systems.count() - 1 : i, source.systems, i);
}

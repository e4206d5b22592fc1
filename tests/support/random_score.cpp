/*
 * Builds random scores from systems, events, notes and tempos, and changes them in place one
 * random edit at a time. Draws come from a generator held by reference, so what its owner draws in
 * between changes the outcome. Musical numbers pass through value(), which in a hostile score may
 * swap them for an extreme int, while list indices and track numbers bypass it and stay in range.
 * The last system record is the end marker, which random selection and removal leave out.
 */
#include "tests/support/random_score.h"

#include <array>
#include <climits>

#include "engine/records/item_transposition.h"

namespace {

// The systems in list order, the end marker last, some played twice.
void setPlayOrder(TavuPartition& score, int repeated) {
  // With four records and `repeated` 1 the order becomes 0, 1, 1, 2, 3; a `repeated` of -1 matches
  // no system, so nothing is doubled.
  const int systems = score.systems.count();
  score.order.count = 0;
  for (int i = 0; i + 1 < systems; ++i) {
    score.order.system[score.order.count++] = i;
    // The repeat makes the order one entry longer than the list, so a list already at kMaxSystems
    // gets none.
    if (i == repeated && systems < kMaxSystems) score.order.system[score.order.count++] = i;
  }
  score.order.system[score.order.count++] = systems - 1;
}

}  // namespace

int RandomScore::value(int ordinary) {
  // Values that break plain int arithmetic: 1 << 30 doubled no longer fits, and INT_MIN has no
  // positive counterpart.
  static constexpr std::array kExtremes = {INT_MAX, INT_MAX - 1, INT_MIN,       INT_MIN + 1,
                                           1 << 30, -(1 << 30),  2'000'000'000, -2'000'000'000};
  if (!hostile_ || !chance(4)) return ordinary;
  return kExtremes[static_cast<std::size_t>(pick(0, static_cast<int>(kExtremes.size()) - 1))];
}

std::unique_ptr<TavuPartition> RandomScore::score() {
  std::unique_ptr<TavuPartition> score = clonePartition(nullptr);
  score->voice[1] = chance(80) ? 1 : -1;
  fillTempo(score->tuning.tempo);
  for (int n = pick(1, 4); n > 0; --n) addSystem(*score);
  setPlayOrder(*score, chance(30) ? pick(0, score->systems.count() - 2) : -1);
  return score;
}

void RandomScore::edit(TavuPartition& score) {
  SystemRecord* system = someSystem(score);
  // Drawn separately from `system`, so the event may lie in another system.
  ScoreEvent* event = someEvent(score);
  switch (pick(0, 9)) {
    case 0:
    case 1:
      if (system) addEvent(*system, pick(0, 16) * 240);
      break;
    case 2:
      if (system && system->events.count() > 0) removeScoreEvent(system->events, pick(0, system->events.count() - 1));
      break;
    case 3:
      if (event) event->duration = value(std::array{240, 480, 960, 3840}[pick(0, 3)]);
      break;
    case 4:
      if (event) {
        const int track = pick(0, 2);
        event->params.track = {track, track};
      }
      break;
    case 5:
      if (event && event->chord.listenote.count() > 0 && chance(50))
        fillNote(*event->chord.listenote.at(pick(0, event->chord.listenote.count() - 1)));
      else if (event)
        if (NoteRecord* note = event->chord.listenote.insert(nullptr, -1)) fillNote(*note);
      break;
    case 6:
      if (system) {
        fillTuning(system->tuning);
        system->key = value(pick(-7, 7));
      }
      break;
    case 7:
      if (system && chance(50)) {
        // Stopping at count - 2 spares the end marker. A removal shifts the indices behind it, so
        // the play order is rebuilt, which also drops an earlier repeat.
        removeSystemRecord(score.systems, score.order, pick(0, score.systems.count() - 2));
        setPlayOrder(score, -1);
      } else {
        addSystem(score);
        setPlayOrder(score, -1);
      }
      break;
    case 8:
      score.voice[pick(0, 1)] = pick(-1, 1);
      break;
    default:
      if (system) transposeScoreSystem(system, pick(-2, 2), value(pick(-12, 12)));
      break;
  }
}

void RandomScore::addSystem(TavuPartition& score) {
  SystemRecord* system = insertSystemRecord(score.systems, score.order, nullptr, -1);
  if (!system) return;
  fillTuning(system->tuning);
  system->key = value(pick(-7, 7));
  // A step of 0 puts two events at the same start, and a step shorter than a duration makes them
  // overlap: steps 240, 0, 480 give starts 0, 240, 240, 720.
  for (int n = pick(0, 16), start = 0; n > 0; --n, start += std::array{0, 240, 480, 960}[pick(0, 3)])
    addEvent(*system, start);
}

void RandomScore::addEvent(SystemRecord& system, int start) {
  ScoreEvent* event =
      insertScoreEvent(system.events, nullptr, -1, value(start), value(std::array{240, 480, 960, 3840}[pick(0, 3)]));
  if (!event) return;
  if (hostile_ && chance(5)) {
    // Placed by measure, unit and tick, as a document may write it.
    event->start = -1;
    event->nrMesure = value(pick(0, 8));
    event->nrUnite = value(pick(0, 3));
    event->nrTick = value(pick(0, 959));
    event->nbUnite = value(pick(0, 4));
    event->nbTick = value(pick(0, 959));
  }
  const int track = chance(90) ? pick(0, 1) : 2;  // track 2 belongs to no voice
  event->params.track = {track, track};
  event->params.chan = {channel_, channel_};
  for (int n = pick(1, 3); n > 0; --n)
    if (NoteRecord* note = event->chord.listenote.insert(nullptr, -1)) fillNote(*note);
  if (chance(5)) fillTempo(event->chord.tuning.tempo);
}

void RandomScore::fillNote(NoteRecord& note) {
  note.pitch = value(pick(36, 96));
  if (chance(30)) note.start = value(pick(1, 960));
  // 0 lasts as long as the key, 480 is a length and -1 holds until the chord stops; 0 is listed
  // three times to be the commonest.
  note.end = value(std::array{0, 0, 0, 480, -1}[pick(0, 4)]);
  if (chance(20)) note.params.vol.own = value(pick(0, 127));
  if (chance(10)) note.params.randomdelay.own = value(pick(0, 300));
  if (chance(10)) note.params.randomvol.own = value(pick(0, 40));
  if (hostile_ && chance(5)) note.params.chan.own = value(channel_);
}

void RandomScore::fillTuning(Tuning& tuning) {
  if (chance(40)) fillTempo(tuning.tempo);
  if (trackVolumes_ && chance(30)) {
    // Now and then muting the track.
    if (ProgrammeRecord* programme = tuning.listechantuning.programme.insert(nullptr, -1)) {
      programme->chan = pick(0, 1);
      programme->volumetrack = value(chance(30) ? pick(0, 1) : pick(2, 127));
    }
  }
}

void RandomScore::fillTempo(TempoRecord& tempo) {
  tempo.actif = 1;
  tempo.numerateur[0] = value(pick(1, 7));
  tempo.denominateur = value(std::array{2, 4, 8, 16, 64}[pick(0, 4)]);
  // From 200 quarters a minute (300'000) down to 40 (1'500'000).
  tempo.microsecperquarter = value(pick(300'000, 1'500'000));
  // The two ordinary ranges do not meet, so min stays below max unless value() puts in an extreme.
  if (chance(50)) {
    tempo.min = value(pick(200, 600));
    tempo.max = value(pick(700, 2000));
  }
}

SystemRecord* RandomScore::someSystem(TavuPartition& score) {
  const int systems = score.systems.count() - 1;  // the last is the end marker
  return systems > 0 ? score.systems.at(pick(0, systems - 1)) : nullptr;
}

ScoreEvent* RandomScore::someEvent(TavuPartition& score) {
  SystemRecord* system = someSystem(score);
  // Null when the drawn system is empty, even if other systems hold events.
  if (!system || system->events.count() == 0) return nullptr;
  return system->events.at(pick(0, system->events.count() - 1));
}

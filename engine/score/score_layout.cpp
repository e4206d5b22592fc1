/*
 * Lays the compiled score out in lines of measures, for each entry of the play order. A compile
 * comes first, since the measure counts and chain entries read here are its result. A walk then
 * gives each measure a line and a unit offset, and starts again at a larger width whenever one
 * measure is longer than the line. Only a walk that fits is followed by the time signature flags
 * and the overflow marks, the latter reading the line numbers just written. Voice chaining,
 * synthesis and the tree update close the run.
 */
#include "engine/score/score_layout.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/neighbours.h"
#include "engine/records/utilisateur.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_synthesis.h"
#include "engine/solution.h"

namespace {

// Bound on line numbers: at worst each measure of each entry has a line of its own.
constexpr int kMaxLines = kMaxSystems * kMaxMeasures;

int clampToInt(std::int64_t value) {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int entryCount(const TavuPartition& score) { return std::clamp(score.order.count, 0, kMaxSystems); }

// The play order holds indexes into the system list; one out of range gives null, and callers skip
// that entry.
SystemRecord* systemOfEntry(TavuPartition& score, int entry) {
  int index = score.order.system[entry];
  return index >= 0 && index < score.systems.count() ? score.systems.at(index) : nullptr;
}

// One walk of the measures into lines at a given width.
class LineWalk {
 public:
  LineWalk(ScoreLayout& layout, std::int64_t width, bool& tooManyReported)
      : layout_(layout), width_(width), tooManyReported_(tooManyReported) {}

  // False when a measure is longer than the width, which must then grow to
  // `longest()`.
  bool layEntry(int entry, const SystemRecord& system, const SystemTimes& times) {
    laidOut_[entry] = 0;
    reached_ = 0;
    int cursor = 0;
    // Measures ahead of the first event take the system's own beat; later ones take that of the
    // last event at or before them.
    std::int64_t units = compiledBeat(system.tuning.tempo).beatsPerMeasure;
    bool lineBreak = false;
    // Each measure is placed once the walk has passed its last event,
    // with that event's tempo and text.
    for (const ChainEvent& event : times.events) {
      // Events sharing a measure make this range empty, so the last of them decides the measure's
      // length and break. With events in measures 0 and 3, the second one places measures 0 to 2.
      if (!placeMeasures(entry, cursor, event.nrMesure, units, lineBreak)) return false;
      cursor = event.nrMesure;
      units = event.beatsPerMeasure;
      lineBreak = event.lineBreak != 0;
    }
    // The last event's measure is still open after the loop. A system without events gets no
    // measure at all. The sum is 64-bit so that adding 1 cannot overflow.
    if (!times.events.empty() && !placeMeasures(entry, cursor, std::int64_t{cursor} + 1, units, lineBreak))
      return false;
    if (std::max<std::int64_t>(system.nbMesure, reached_) > kMaxMeasures)
      reportTooMany(system, std::max<std::int64_t>(system.nbMesure, reached_));
    return true;
  }

  std::int64_t longest() const { return longest_; }
  int lastLine() const { return line_; }
  std::int64_t widest() const { return widest_; }
  int laidOut(int entry) const { return laidOut_[entry]; }

 private:
  // `units` counts the measure's beats.
  bool placeMeasures(int entry, int from, std::int64_t until, std::int64_t units, bool lineBreak) {
    // At width 10, three measures of 4 beats start at units 0 and 4 of one line, then at 0 of the
    // next, because the 2 units left cannot hold 4.
    for (std::int64_t measure = std::max(from, 0); measure < until; ++measure) {
      if (measure >= kMaxMeasures) {
        // Nothing is written past the table's limit, but the end is kept for the message and the
        // walk goes on with the next entry.
        reached_ = std::max(reached_, until);
        return true;
      }
      if (units > width_) {
        longest_ = units;
        return false;
      }
      // A break opens a line only after something.
      if (width_ - held_ < units || (lineBreak && held_ > 0)) {
        ++line_;
        held_ = 0;
      }
      layout_.nrLigne[entry][measure] = line_;
      layout_.nrUnite[entry][measure] = clampToInt(held_);
      held_ += units;
      widest_ = std::max(widest_, held_);
      laidOut_[entry] = std::max(laidOut_[entry], static_cast<int>(measure) + 1);
    }
    return true;
  }

  // Says which measures are cut, so that the player knows what is missing.
  void reportTooMany(const SystemRecord& system, std::int64_t measures) {
    if (!tooManyReported_)
      wxLogError(wxGetTranslation("Trop de mesures dans un systeme : \"%s\", mesures %d a %lld non affichees"),
                 wxString::FromUTF8(system.name), kMaxMeasures + 1, static_cast<long long>(measures));
    tooManyReported_ = true;
  }

  ScoreLayout& layout_;
  std::int64_t width_;
  // Belongs to the caller, so a walk restarted at a larger width does not log again; one message
  // per layout.
  bool& tooManyReported_;
  // The line and its held units carry over from entry to entry: a system starts on the line where
  // the one before it ended, if there is room.
  int line_ = 0;
  std::int64_t held_ = 0;
  std::int64_t widest_ = 0;
  std::int64_t longest_ = 0;
  std::int64_t reached_ = 0;  // measures of the entry walked, cut ones included
  std::array<int, kMaxSystems> laidOut_{};
};

// Compared as written, not by total length: numerators 2, 3, 0 over 8 differ from 5, 0, 0 over 8.
struct Signature {
  std::array<int, 3> numerators{};
  int denominator = 0;
  bool operator==(const Signature&) const = default;
};
Signature signatureOf(const TempoRecord& tempo) {
  return {{tempo.numerateur[0], tempo.numerateur[1], tempo.numerateur[2]}, tempo.denominateur};
}

void layOutTimeSignatures(TavuPartition& score, ScoreLayout& layout) {
  Signature shown;
  for (int entry = 0; entry < entryCount(score); ++entry) {
    auto& flags = layout.timeSignatureShown[entry];
    flags.fill(0);
    const SystemRecord* system = systemOfEntry(score, entry);
    if (!system) continue;
    Signature own = signatureOf(system->tuning.tempo);
    if (entry == 0 || own != shown) {
      flags[0] = 1;
      shown = own;
    }
    // Starting at 0 skips events of the first measure, whose flag comes from the system's own
    // tempo above. In later measures only the first event is looked at.
    int previousMeasure = 0;
    for (const ChainEvent& event : systemTimesAt(score, entry).events) {
      int measure = event.nrMesure;
      if (measure == previousMeasure) continue;
      previousMeasure = measure;
      if (measure <= 0 || measure >= kMaxMeasures) continue;
      const TempoRecord& tempo = *event.tempo;
      Signature next = signatureOf(tempo);
      // A change that is not displayed leaves `shown` alone. After a shown 4/4, a hidden 3/4 and
      // then a displayed 4/4 raise no flag.
      flags[measure] = tempo.display == 1 && next != shown ? 1 : 0;
      if (flags[measure]) shown = next;
    }
  }
}

// Which lines a note reaches from the line before, and how many lines the
// events reach.
void layOutLineOverflow(TavuPartition& score, ScoreLayout& layout, const LineWalk& walk) {
  layout.Debordement.fill(0);
  // Stays -1 when no event lies in a laid out measure.
  int lineCount = -1;
  for (int entry = 0; entry < entryCount(score); ++entry) {
    const SystemRecord* system = systemOfEntry(score, entry);
    const int last = walk.laidOut(entry) - 1;
    if (!system || last < 0) continue;
    // Measures not laid out count as the last one that is.
    auto lineOf = [&](std::int64_t measure) {
      return layout.nrLigne[entry][std::clamp<std::int64_t>(measure, 0, last)];
    };
    for (const ChainEvent& event : systemTimesAt(score, entry).events) {
      int first = lineOf(event.nrMesure);
      int reached = lineOf(std::int64_t{event.nrMesure} + event.nbDebordementMesureEvenement);
      lineCount = std::max({lineCount, first + 1, reached + 1});
      if (reached != first && first + 1 < kMaxLines) layout.Debordement[first + 1] = 1;
    }
  }
  layout.lineCount = lineCount;
}

}  // namespace

void layoutScore(UsedChannels& used) {
  TavuPartition* score = currentSolution ? currentSolution->score.get() : nullptr;
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!score || !user) return;
  user->maxUnitsPerLine = 0;
  compileScore(used);
  // The tables are kept from one layout to the next, which is why flags and overflow marks are
  // cleared before being set.
  if (!score->order.layout) score->order.layout = std::make_unique<ScoreLayout>();
  ScoreLayout& layout = *score->order.layout;
  const int entries = entryCount(*score);

  std::int64_t measuresBefore = 0;
  for (int entry = 0; entry < entries; ++entry) {
    // Systems of 4 and 2 measures give first measures 0, 4 and 6. The full count is added,
    // including measures too many to be laid out.
    layout.nrPremiereMesureOrdre[entry] = clampToInt(measuresBefore);
    // Counts earlier entries playing the same system: the order 3, 5, 3 gives 0, 0, 1.
    layout.repeatIndex[entry] = static_cast<int>(
        std::count(score->order.system.begin(), score->order.system.begin() + entry, score->order.system[entry]));
    if (const SystemRecord* system = systemOfEntry(*score, entry)) measuresBefore += system->nbMesure;
  }

  // A measure longer than the line widens every line, and the walk starts
  // again; the width only grows, so this ends.
  bool tooManyReported = false;
  std::int64_t width = user->unitperline;
  for (;;) {
    LineWalk walk(layout, width, tooManyReported);
    bool fits = true;
    for (int entry = 0; entry < entries && fits; ++entry)
      if (const SystemRecord* system = systemOfEntry(*score, entry))
        fits = walk.layEntry(entry, *system, systemTimesAt(*score, entry));
    if (!fits) {
      // With a width of 12, a measure of 16 beats restarts the walk at 16. The user's own setting
      // is left unchanged.
      width = walk.longest();
      continue;
    }
    score->layoutCount = walk.lastLine() + 1;
    user->maxUnitsPerLine = clampToInt(walk.widest());
    layOutTimeSignatures(*score, layout);
    layOutLineOverflow(*score, layout, walk);
    break;
  }

  chainScoreVoices();
  layoutScoreSynthesis();
  layout.totalMeasures = clampToInt(measuresBefore);
  if (score->treeRebuildPending == 0) syncScoreTree();
}

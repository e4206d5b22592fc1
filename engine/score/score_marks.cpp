/*
 * Splits a score event's name into words and sorts each into a comment, a "%N" section, a
 * bracketed text, a mark or a free word. A mark's index in scoreMarkTable decides its group, so
 * the table, the group bounds and the glyph and bit arrays must change together. parseEventMarks
 * first collects everything into the caller's outputs and only then plays the dynamic and the
 * pedal. fillScoreMarkTexts has to run before it, or every mark is taken for a free word.
 */
#include "engine/score/score_marks.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/midi/channel_messages.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/solution.h"

const char scoreMarkTable[kScoreMarkCount][kScoreMarkMaxLength + 1] = {
    "ppp",      "pp",          "p",       "mp",       "mf",    "f",       "ff",   "fff",    "crescendo",
    "<",        "decrescendo", ">",       "sf",       "fz",    "fp",      "sfz",  "sfp",    "rf",
    "rfz",      "pedalon",     "Ped",     "pedaloff", "*",     "fermata", "O",    "tenuto", "_",
    "staccato", ".",           "marcato", "^",        "pause", "'",       "slur", "+",      "|",
};

std::array<std::wstring, kScoreMarkCount> scoreMarkTexts;

void fillScoreMarkTexts() {
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (int i = 0; i < kScoreMarkCount; ++i) {
      // The view stops at the first zero byte, so the padding of the table row stays out of the
      // word and findScoreMark can compare sizes.
      std::string_view word = scoreMarkTable[i];
      scoreMarkTexts[i].assign(word.begin(), word.end());
    }
  });
}

namespace {

// Each bound is the index of a group's last word. parseEventMarks tests them in ascending order,
// so a word inserted in the table shifts every bound from there on.
constexpr int kLastDynamic = 7;
constexpr int kLastHairpin = 11;
constexpr int kLastAccent = 18;
constexpr int kLastPedalDown = 20;
constexpr int kLastPedal = 22;
constexpr int kFirstArticulation = 23;
constexpr int kLastArticulation = 32;
constexpr int kLastSlur = 34;

constexpr const char* kDynamicGlyphs[kLastHairpin + 1] = {">>>", ">>",  ">", "@>", "@?", "?",
                                                          "??",  "???", "B", "B",  "A",  "A"};
// One bit per index from kFirstArticulation on, long form and sign side by side: "staccato" (27)
// and "." (28) take places 4 and 5, both kStaccato.
constexpr std::uint8_t kArticulationBits[kLastArticulation - kFirstArticulation + 1] = {
    kFermata, kFermata, kTenuto, kTenuto, kStaccato, kStaccato, kMarcato, kMarcato, kPause, kPause};

constexpr int kSustainPedal = 64;
constexpr int kPedalDownValue = 65;

// The match is exact and case-sensitive: "Ped" is a mark, "ped" a free word. Bytes go through
// unsigned char, so an accented letter is not sign-extended.
int findScoreMark(std::string_view word) {
  for (int i = 0; i < kScoreMarkCount; ++i) {
    const std::wstring& mark = scoreMarkTexts[i];
    if (mark.size() != word.size()) continue;
    std::size_t c = 0;
    while (c < word.size() && mark[c] == static_cast<wchar_t>(static_cast<unsigned char>(word[c]))) ++c;
    if (c == word.size()) return i;
  }
  return -1;
}

// The whole of `word` as a base-10 long (strtoll's reading, leading blanks
// and sign allowed) when it fits 32 bits. Every word of an event's name is
// followed by a space or the name's terminator, so strtoll stops there at
// the latest, and a reading that does not end exactly at the word's end did
// not take the whole word.
std::optional<int> wholeNumber(std::string_view word) {
  char* end = nullptr;
  long long value = std::strtoll(word.data(), &end, 10);
  if (end != word.data() + word.size()) return std::nullopt;
  // strtoll saturates on overflow, so a number too long even for 64 bits is refused here too.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

// "[x]" or "{x}" with something inside.
bool isEnclosed(std::string_view word, char open, char close) {
  return word.size() >= 3 && word.front() == open && word.back() == close;
}

// How many earlier play-order entries name the same system.
int playOrderPass(int order) {
  const TavuSolution* solution = currentSolution;
  const TavuPartition* score = solution ? solution->score.get() : nullptr;
  if (!score || !score->order.layout || order < 0 || order >= score->order.count) return 0;
  return score->order.layout->repeatIndex[order];
}

// The volume is a data byte on its way to the windows and a slider value
// in the user document: the formula alone reaches -21 and 128.
void playTextDynamic(int markIndex) {
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!user || user->playtextvolume <= 0) return;
  // "mf" (4) gives 64 at any setting, and the setting spreads the others around it: at 127, "p"
  // (2) gives 64 - 42 = 22 and "ff" (6) gives 64 + 42 = 106. The 64-bit product keeps a huge
  // setting from overflowing.
  std::int64_t volume = 64 + (markIndex - 4) * static_cast<std::int64_t>(user->playtextvolume) * 64 / 381;
  int master = static_cast<int>(volume < 0 ? 0 : (volume > 127 ? 127 : volume));
  user->maitre = master;
  pushGuiMessage(makeMidiMsg(0, 0, master), GUI_MASTER_VOLUME, -1, -1);
}

// A pedal-down mark lifts the pedal first, so that it always re-takes it.
void playPedalMark(const ScoreEvent& event, int pedal) {
  const TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (!user || !user->playpedal) return;
  const NoteRecord* first = event.chord.listenote.at(0);
  int channel = first && first->params.chan.effective != -1 ? first->params.chan.effective : 0;
  sendControlOrNrpn(kSustainPedal, channel, 0, 0);
  if (pedal == 1) sendControlOrNrpn(kSustainPedal, channel, kPedalDownValue, 0);
}

}  // namespace

bool parseEventMarks(const ScoreEvent* event, int order, int play, bool allPasses, std::string* bracketText,
                     std::string* braceText, std::string* otherWords, std::string* glyphText, int* slurNumber,
                     int* markIndex, int* pedal, std::uint8_t* articulation, bool* lineBreak) {
  // Outputs are reset before the early return, so an event that is null or has no name still
  // leaves "none" in each of them.
  for (std::string* text : {bracketText, braceText, otherWords, glyphText})
    if (text) text->clear();
  if (slurNumber) *slurNumber = -1;
  if (markIndex) *markIndex = -1;
  if (pedal) *pedal = -1;
  if (articulation) *articulation = 0;
  if (lineBreak) *lineBreak = false;
  if (!event || event->name.empty()) return false;

  const int pass = allPasses ? 0 : playOrderPass(order);
  bool sectionActive = true;
  bool inComment = false;
  bool slurPending = false;
  bool hasMarkText = false;
  const char* dynamicGlyph = nullptr;
  const char* pedalGlyph = nullptr;

  const std::string_view text = event->name;
  std::size_t next = 0;
  while (next < text.size()) {
    std::size_t end = text.find(' ', next);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(next, end - next);
    next = end + 1;
    if (word.empty()) continue;

    // The word after a slur mark is consumed even when it is no number; *slurNumber then keeps its
    // value. This comes before the comment and section tests.
    if (slurPending) {
      slurPending = false;
      if (std::optional<int> number = wholeNumber(word); number && slurNumber) *slurNumber = *number;
      continue;
    }
    // A comment may span words: "--play softly--" opens at its first word and closes at its
    // second. Section numbers inside it are ignored.
    if (!inComment && word.starts_with("--")) inComment = true;
    if (inComment) {
      if (word.size() >= 2 && word.ends_with("--")) inComment = false;
      continue;
    }
    if (word.size() >= 2 && word.front() == '%') {
      if (std::optional<int> number = wholeNumber(word.substr(1))) {
        // Passes count from 0 and sections from 1: "%2" is read when the pass is 1. It holds until
        // the next "%N"; words before the first one belong to every pass.
        sectionActive = *number == pass + 1;
        continue;
      }
    }
    if (!sectionActive && !allPasses) continue;
    if (isEnclosed(word, '[', ']') || isEnclosed(word, '{', '}')) {
      if (std::string* target = word.front() == '[' ? bracketText : braceText)
        target->assign(word.substr(1, word.size() - 2));
      hasMarkText = true;
      continue;
    }

    const int index = findScoreMark(word);
    if (index < 0) {
      if (otherWords) {
        otherWords->push_back(' ');
        otherWords->append(word);
      }
    } else if (index <= kLastAccent) {
      // The first dynamic, hairpin or accent wins: in "sf p" the index stays 12, so no volume is
      // set for "p".
      if (markIndex && *markIndex == -1) {
        *markIndex = index;
        if (index <= kLastHairpin) dynamicGlyph = kDynamicGlyphs[index];
      }
      if (index <= kLastDynamic) hasMarkText = true;
    } else if (index <= kLastPedal) {
      // Here the last word wins, unlike the dynamics.
      if (pedal) {
        *pedal = index <= kLastPedalDown ? 1 : 0;
        pedalGlyph = *pedal ? "<" : "=";
      }
    } else if (index <= kLastArticulation) {
      if (articulation) *articulation |= kArticulationBits[index - kFirstArticulation];
    } else if (index <= kLastSlur) {
      slurPending = true;
    } else if (lineBreak) {
      *lineBreak = true;
    }
  }

  // Played only once the whole name is read, so a name with several pedal words acts on the last
  // alone. Hairpins and accents leave the volume as it is.
  if (play > 0) {
    if (markIndex && *markIndex >= 0 && *markIndex <= kLastDynamic) playTextDynamic(*markIndex);
    if (pedal && *pedal != -1) playPedalMark(*event, *pedal);
  }
  if (glyphText) {
    if (pedalGlyph) glyphText->append(pedalGlyph);
    if (pedalGlyph && dynamicGlyph) glyphText->push_back(' ');
    if (dynamicGlyph) glyphText->append(dynamicGlyph);
  }
  return hasMarkText;
}

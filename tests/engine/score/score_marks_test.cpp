#include "engine/score/score_marks.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/solution.h"
#include "tests/support/midi_output_fixture.h"
#include "tests/support/solution_fixture.h"

namespace {

// Everything parseEventMarks tells, with the values it starts them at.
struct Marks {
  bool hasMarkText = false;
  std::string bracket{};
  std::string brace{};
  std::string other{};
  std::string glyph{};
  int slur = -1;
  int mark = -1;
  int pedal = -1;
  int articulation = 0;
  bool lineBreak = false;
  bool operator==(const Marks&) const = default;
};

void PrintTo(const Marks& m, std::ostream* os) {
  *os << "{hasMarkText " << m.hasMarkText << ", bracket \"" << m.bracket << "\", brace \"" << m.brace << "\", other \""
      << m.other << "\", glyph \"" << m.glyph << "\", slur " << m.slur << ", mark " << m.mark << ", pedal " << m.pedal
      << ", articulation " << m.articulation << ", lineBreak " << m.lineBreak << "}";
}

// The words are in place once the engine has started.
struct WithWords : ScopedSolution {
  WithWords() { fillScoreMarkTexts(); }
};

// Every output asked for, each holding junk first, so that what was not
// found shows as reset.
Marks parseAll(const ScoreEvent* event, int order = 0, bool allPasses = true, int play = 0) {
  Marks m{.bracket = "junk", .brace = "junk", .other = "junk", .glyph = "junk", .slur = 99, .mark = 99, .pedal = 99};
  std::uint8_t articulation = 0xFF;
  m.lineBreak = true;
  m.hasMarkText = parseEventMarks(event, order, play, allPasses, &m.bracket, &m.brace, &m.other, &m.glyph, &m.slur,
                                  &m.mark, &m.pedal, &articulation, &m.lineBreak);
  m.articulation = articulation;
  return m;
}

Marks parseText(const std::string& text, int order = 0, bool allPasses = true) {
  ScoreEvent event;
  event.name = text;
  return parseAll(&event, order, allPasses);
}

class ScoreMarks : public testing::Test {
 protected:
  WithWords root;
};

TEST_F(ScoreMarks, EveryWordOfTheTableInItsPlace) {
  // Each word is followed by "12": a slur word takes it as its number, any
  // other leaves it as a plain word.
  const Marks twelve{.other = " 12"};
  auto dynamic = [&](int index, const char* glyph) {
    Marks m = twelve;
    m.hasMarkText = index <= 7;
    m.glyph = glyph;
    m.mark = index;
    return m;
  };
  auto pedal = [&](int state, const char* glyph) {
    Marks m = twelve;
    m.pedal = state;
    m.glyph = glyph;
    return m;
  };
  auto articulation = [&](int bit) {
    Marks m = twelve;
    m.articulation = bit;
    return m;
  };
  const struct {
    const char* word;
    Marks expected;
  } words[] = {
      {"ppp", dynamic(0, ">>>")},
      {"pp", dynamic(1, ">>")},
      {"p", dynamic(2, ">")},
      {"mp", dynamic(3, "@>")},
      {"mf", dynamic(4, "@?")},
      {"f", dynamic(5, "?")},
      {"ff", dynamic(6, "??")},
      {"fff", dynamic(7, "???")},
      {"crescendo", dynamic(8, "B")},
      {"<", dynamic(9, "B")},
      {"decrescendo", dynamic(10, "A")},
      {">", dynamic(11, "A")},
      {"sf", dynamic(12, "")},
      {"fz", dynamic(13, "")},
      {"fp", dynamic(14, "")},
      {"sfz", dynamic(15, "")},
      {"sfp", dynamic(16, "")},
      {"rf", dynamic(17, "")},
      {"rfz", dynamic(18, "")},
      {"pedalon", pedal(1, "<")},
      {"Ped", pedal(1, "<")},
      {"pedaloff", pedal(0, "=")},
      {"*", pedal(0, "=")},
      {"fermata", articulation(kFermata)},
      {"O", articulation(kFermata)},
      {"tenuto", articulation(kTenuto)},
      {"_", articulation(kTenuto)},
      {"staccato", articulation(kStaccato)},
      {".", articulation(kStaccato)},
      {"marcato", articulation(kMarcato)},
      {"^", articulation(kMarcato)},
      {"pause", articulation(kPause)},
      {"'", articulation(kPause)},
      {"slur", {.slur = 12}},
      {"+", {.slur = 12}},
      {"|", {.other = " 12", .lineBreak = true}},
  };
  static_assert(std::size(words) == kScoreMarkCount);
  for (int i = 0; i < kScoreMarkCount; ++i) {
    SCOPED_TRACE(words[i].word);
    EXPECT_STREQ(scoreMarkTable[i], words[i].word);
    EXPECT_EQ(parseText(std::string(words[i].word) + " 12"), words[i].expected);
  }
}

TEST_F(ScoreMarks, WordsCommentsAndNumbers) {
  const struct {
    const char* text;
    Marks expected;
  } cases[] = {
      // The first dynamic, hairpin or accent wins; a dynamic anywhere makes
      // mark text.
      {"f ff", {.hasMarkText = true, .glyph = "?", .mark = 5}},
      {"sf p", {.hasMarkText = true, .mark = 12}},
      {"< f", {.hasMarkText = true, .glyph = "B", .mark = 9}},
      // The last pedal word wins; its glyph goes before the dynamic's.
      {"Ped * Ped", {.glyph = "<", .pedal = 1}},
      {"Ped *", {.glyph = "=", .pedal = 0}},
      {"mp Ped", {.hasMarkText = true, .glyph = "< @>", .mark = 3, .pedal = 1}},
      // Slur numbers: a whole base-10 word that fits 32 bits, sign allowed;
      // the word after a slur is used up whatever it is.
      {"slur 3", {.slur = 3}},
      {"+ -7", {.slur = -7}},
      {"+ +7", {.slur = 7}},
      {"slur 2147483647", {.slur = INT_MAX}},
      {"slur -2147483648", {.slur = INT_MIN}},
      {"slur 2147483648", {}},
      {"slur -2147483649", {}},
      {"slur 99999999999999999999999", {}},
      {"slur 3x", {}},
      {"slur fff", {}},
      {"slur -- p", {.hasMarkText = true, .glyph = ">", .mark = 2}},
      {"p slur", {.hasMarkText = true, .glyph = ">", .mark = 2}},
      // Comments.
      {"--a p b--", {}},
      {"-- p --", {.hasMarkText = true, .glyph = ">", .mark = 2}},
      {"--- p", {.hasMarkText = true, .glyph = ">", .mark = 2}},
      {"--p f", {}},
      {"--p f x-- mf", {.hasMarkText = true, .glyph = "@?", .mark = 4}},
      {"- p", {.hasMarkText = true, .other = " -", .glyph = ">", .mark = 2}},
      // Brackets and braces; runs of spaces give no empty words, tabs
      // belong to the words.
      {"[C7]  {jazz\\swing}  one  two",
       {.hasMarkText = true, .bracket = "C7", .brace = "jazz\\swing", .other = " one two"}},
      {"[a] [b]", {.hasMarkText = true, .bracket = "b"}},
      {"[] {}", {.other = " [] {}"}},
      {"p\tf", {.other = " p\tf"}},
      {"  p  ", {.hasMarkText = true, .glyph = ">", .mark = 2}},
      // Matching is exact and case-sensitive.
      {"PPP ped pedal", {.other = " PPP ped pedal"}},
      {". _", {.articulation = kStaccato | kTenuto}},
      {"fermata tenuto staccato marcato pause", {.articulation = kFermata | kTenuto | kStaccato | kMarcato | kPause}},
      {"p |", {.hasMarkText = true, .glyph = ">", .mark = 2, .lineBreak = true}},
      // Section words are used up; a malformed one is a plain word.
      {"%1 p", {.hasMarkText = true, .glyph = ">", .mark = 2}},
      {"% %x %2x p", {.hasMarkText = true, .other = " % %x %2x", .glyph = ">", .mark = 2}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseText(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(parseAll(nullptr), Marks{});
}

TEST_F(ScoreMarks, SectionsFollowThePassOfThePlayOrderEntry) {
  // Three entries of system 0, then the end marker: passes 0, 1, 2.
  OrderSystem& order = currentSolution->score->order;
  order.system = {0, 0, 0, 1};
  order.count = 4;
  const Marks p{.hasMarkText = true, .glyph = ">", .mark = 2};
  const Marks f{.hasMarkText = true, .glyph = "?", .mark = 5};
  const Marks none{};
  const struct {
    const char* text;
    int order;
    bool allPasses;
    Marks expected;
  } cases[] = {
      {"%1 p %2 f", 0, false, p},
      {"%1 p %2 f", 1, false, f},
      {"%1 p %2 f", 2, false, none},
      {"%1 p %2 f", 2, true, p},
      {"%2 p", 1, false, p},
      // Words before the first section word belong to every pass.
      {"[x] %2 f", 0, false, {.hasMarkText = true, .bracket = "x"}},
      // A comment hides a section word even in an inactive section.
      {"%2 --a %1 b-- p", 0, false, none},
      // Outside the play order: the first pass.
      {"%1 p %2 f", -1, false, p},
      {"%1 p %2 f", 4, false, p},
  };
  // Not laid out yet: every entry is a first pass.
  EXPECT_EQ(parseText("%1 p %2 f", 1, false), p);
  order.layout = std::make_unique<ScoreLayout>();
  order.layout->repeatIndex = {0, 1, 2, 0};
  for (const auto& c : cases)
    EXPECT_EQ(parseText(c.text, c.order, c.allPasses), c.expected)
        << '"' << c.text << "\" order " << c.order << " allPasses " << c.allPasses;
}

TEST_F(ScoreMarks, AnOutputNotAskedForDoesNothing) {
  ScoreEvent event;
  std::string glyph{};
  int mark = -1;
  int pedal = -1;

  // Without a mark index the dynamic has no glyph, yet still makes mark text.
  event.name = "p Ped";
  EXPECT_TRUE(parseEventMarks(&event, 0, 0, true, nullptr, nullptr, nullptr, &glyph, nullptr, nullptr, &pedal, nullptr,
                              nullptr));
  EXPECT_EQ(glyph, "<");

  // Without a pedal the pedal word leaves no glyph.
  event.name = "Ped mp";
  parseEventMarks(&event, 0, 0, true, nullptr, nullptr, nullptr, &glyph, nullptr, &mark, nullptr, nullptr, nullptr);
  EXPECT_EQ(glyph, "@>");
  EXPECT_EQ(mark, 3);

  // A slur takes its word even when its number is not wanted.
  event.name = "slur p";
  parseEventMarks(&event, 0, 0, true, nullptr, nullptr, nullptr, nullptr, nullptr, &mark, nullptr, nullptr, nullptr);
  EXPECT_EQ(mark, -1);

  // Nothing asked for at all.
  event.name = "[x] p";
  EXPECT_TRUE(parseEventMarks(&event, 0, 0, true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr));
}

TEST(SlurEnd, NeverOverflows) {
  EXPECT_EQ(slurEndTick(INT_MAX, INT_MAX), 2 * static_cast<std::int64_t>(INT_MAX));
  EXPECT_GT(slurEndTick(INT_MAX, 1), INT_MAX);
}

// Playing an event's marks: the pedal to all five MIDI-out ports, the
// dynamics to the user's master volume.
class ScoreMarksPlay : public MidiOutputTest {
 protected:
  ScoreMarksPlay() { openPorts({0, 0, 0, 0, 0}); }

  TavuUtilisateur& user() { return *currentSolution->user; }

  // std::nullopt: a chord without notes.
  static ScoreEvent event(const char* text, std::optional<int> channel = 0) {
    ScoreEvent e;
    e.name = text;
    if (channel) e.chord.listenote.insert(nullptr, -1)->params.chan.effective = *channel;
    return e;
  }

  WithWords root;
};

MidiMsg sustain(int channel, int value) { return makeMidiMsg(0xB0 | channel, 64, value); }

TEST_F(ScoreMarksPlay, PedalMarksLiftThePedalBeforeTakingIt) {
  const struct {
    const char* text;
    std::optional<int> channel;
    bool playpedal;
    int play;
    bool pedalWanted;
    std::vector<MidiMsg> expected;
  } cases[] = {
      {"pedalon", 3, true, 1, true, {sustain(3, 0), sustain(3, 65)}},
      {"Ped", 3, true, 2, true, {sustain(3, 0), sustain(3, 65)}},
      {"pedaloff", 3, true, 1, true, {sustain(3, 0)}},
      {"Ped * Ped", 5, true, 1, true, {sustain(5, 0), sustain(5, 65)}},
      {"Ped *", 5, true, 1, true, {sustain(5, 0)}},
      // The first note's channel, or 0.
      {"Ped", std::nullopt, true, 1, true, {sustain(0, 0), sustain(0, 65)}},
      {"Ped", -1, true, 1, true, {sustain(0, 0), sustain(0, 65)}},
      {"Ped", 3, false, 1, true, {}},
      {"Ped", 3, true, 0, true, {}},
      {"Ped", 3, true, 1, false, {}},
      {"p", 3, true, 1, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    loopback->clearSent();
    user().playpedal = c.playpedal;
    ScoreEvent e = event(c.text, c.channel);
    int pedal = -1;
    parseEventMarks(&e, 0, c.play, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    c.pedalWanted ? &pedal : nullptr, nullptr, nullptr);
    for (int port = 0; port < kMidiOutDevices; ++port) EXPECT_EQ(sentTo(port), c.expected) << "port " << port;
  }
}

TEST_F(ScoreMarksPlay, TextDynamicsSetTheMasterVolumeWithinItsRange) {
  constexpr int kBefore = 50;
  const struct {
    const char* text;
    int playtextvolume;
    int play;
    bool markWanted;
    int expected;  // kBefore: untouched, and the windows are not told
  } cases[] = {
      {"ppp", 100, 1, true, 0},  // -3 before it is kept in range
      {"ppp", 127, 1, true, 0},  // -21
      {"p", 100, 1, true, 31},
      {"p", 127, 1, true, 22},
      {"mf", 127, 1, true, 64},
      {"f", 100, 1, true, 80},
      {"f", 127, 1, true, 85},
      {"fff", 100, 1, true, 114},
      {"fff", 127, 1, true, 127},  // 128
      {"fff", INT_MAX, 1, true, 127},
      {"ppp", INT_MAX, 1, true, 0},
      {"fff", 0, 1, true, kBefore},
      {"sf p", 127, 1, true, kBefore},
      {"crescendo", 127, 1, true, kBefore},
      {"fff", 127, 0, true, kBefore},
      {"fff", 127, 1, false, kBefore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " playtextvolume " << c.playtextvolume);
    user().maitre = kBefore;
    user().playtextvolume = c.playtextvolume;
    drainGuiMessages();
    ScoreEvent e = event(c.text);
    int mark = -1;
    parseEventMarks(&e, 0, c.play, false, nullptr, nullptr, nullptr, nullptr, nullptr, c.markWanted ? &mark : nullptr,
                    nullptr, nullptr, nullptr);
    EXPECT_EQ(user().maitre, c.expected);
    std::vector<GuiMessage> shown;
    for (const GuiMessage& message : drainGuiMessages())
      if (message.code == GUI_MASTER_VOLUME) shown.push_back(message);
    ASSERT_EQ(shown.size(), c.expected == kBefore ? 0u : 1u);
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].a, -1);
      EXPECT_EQ(shown[0].b, -1);
    }
  }
  EXPECT_TRUE(loopback->sent().empty()) << "dynamics send no MIDI";
}

}  // namespace

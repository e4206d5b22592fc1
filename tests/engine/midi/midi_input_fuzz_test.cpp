// Arbitrary bytes from two devices: running status, truncated messages,
// real-time bytes anywhere, unfinished system-exclusive messages and data
// bytes above 127, between clock steps and document replacements. Whatever
// arrives, nothing malformed leaves; once every key is released, nothing
// sounds but what chords hold, and nothing after the player's All Notes
// Off. A failing input is written out, to be kept under fixtures/midi_fuzz/
// and replayed here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "tests/support/performance_rig.h"
#include "tests/support/property_seeds.h"

namespace {

namespace fs = std::filesystem;

// One line each: "d K hex bytes..." a delivery on keyboard K, "t MS" a
// clock step, "r" a document replacement.
using Actions = std::vector<std::string>;

const fs::path kFixtures = fs::path(SORV_TESTS_DIR) / "engine" / "midi" / "fixtures" / "midi_fuzz";

class MidiInputFuzz : public PerformanceRig {
 protected:
  std::vector<std::uint8_t> message() {
    auto byte = [&](int lo, int hi) { return static_cast<std::uint8_t>(pick(lo, hi)); };
    auto status =
        static_cast<std::uint8_t>(std::array{0x80, 0x90, 0x90, 0x90, 0xB0, 0xC0, 0xE0, 0xD0}[pick(0, 7)] | pick(0, 3));
    switch (pick(0, 9)) {
      case 0:  // a byte of any kind
        return {byte(0, 255)};
      case 1:  // running status: data only
        return {byte(40, 100), byte(0, 127)};
      case 2:  // real-time
        return {byte(0xF8, 0xFF)};
      case 3: {  // system exclusive, often unfinished, sometimes one the engine knows
        std::vector<std::uint8_t> sysex = chance(50) ? std::vector<std::uint8_t>{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00}
                                                     : std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01};
        for (int i = pick(0, 3); i > 0; --i) sysex.push_back(byte(0, chance(90) ? 127 : 255));
        if (chance(60)) sysex.push_back(0xF7);
        return sysex;
      }
      case 4:  // a data byte above 127 where data belongs
        return {status, byte(128, 255), byte(0, 127)};
      default: {
        std::vector<std::uint8_t> m = {status, byte(chance(70) ? 56 : 0, chance(70) ? 72 : 127), byte(0, 127)};
        if ((status & 0xE0) == 0xC0) m.pop_back();
        if (chance(10)) m.pop_back();  // truncated
        if (chance(10)) m.insert(m.begin() + pick(0, static_cast<int>(m.size())), byte(0xF8, 0xFF));
        return m;
      }
    }
  }

  Actions generate(int count) {
    Actions actions;
    for (int i = 0; i < count; ++i) {
      int roll = pick(0, 99);
      std::ostringstream line;
      if (roll < 88) {
        line << "d " << pick(0, kKeyboards - 1) << std::hex << std::setfill('0');
        for (int n = pick(1, 4); n > 0; --n)
          for (std::uint8_t b : message()) line << " " << std::setw(2) << int(b);
      } else if (roll < 99) {
        line << "t " << pick(0, 300);
      } else {
        line << "r";
      }
      actions.push_back(line.str());
    }
    return actions;
  }

  void play(const Actions& actions) {
    for (const std::string& action : actions) {
      std::istringstream in(action);
      char kind;
      in >> kind;
      if (kind == 'd') {
        int k;
        in >> k >> std::hex;
        std::vector<std::uint8_t> bytes;
        for (int b; in >> b;) bytes.push_back(static_cast<std::uint8_t>(b));
        deliver(k, bytes);
      } else if (kind == 't') {
        std::uint32_t ms;
        in >> ms;
        advance(ms);
      } else if (kind == 'r') {
        replaceDocuments();
      }
    }
    releaseEverything();
    EXPECT_EQ(pendingNoteTable.used(), 0) << "every key is released";
    stopWhatChordsHold();
    EXPECT_EQ(sounding(), std::vector<std::string>{}) << "once the chords are stopped";
    playerAllNotesOff();
    EXPECT_EQ(sounding(), std::vector<std::string>{}) << "after All Notes Off";
    EXPECT_EQ(malformed(), std::vector<std::string>{});
  }

  // Written before the input is played, so that a crash keeps it too;
  // removed once it passed.
  fs::path keep(const Actions& actions, unsigned seed) {
    fs::path kept = fs::absolute("midi_fuzz_" + std::to_string(seed) + ".txt");
    std::ofstream out(kept);
    out << "# seed " << seed << "\n";
    for (const std::string& action : actions) out << action << "\n";
    return kept;
  }
};

class RandomBytes : public MidiInputFuzz, public testing::WithParamInterface<unsigned> {};

TEST_P(RandomBytes, LeaveNothingSoundingAndNothingMalformed) {
  unsigned seed = GetParam();
  setUp(seed);
  Actions actions = generate(3000);
  fs::path kept = keep(actions, seed);
  play(actions);
  if (HasFailure())
    ADD_FAILURE() << "seed " << seed << ": input kept in " << kept << ", to be added to " << kFixtures;
  else
    fs::remove(kept);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomBytes, testing::ValuesIn(propertySeeds(100, 8)));

std::vector<fs::path> keptInputs() {
  std::vector<fs::path> files;
  for (const fs::directory_entry& file : fs::directory_iterator(kFixtures)) files.push_back(file.path());
  std::sort(files.begin(), files.end());
  return files;
}

class KeptInputs : public MidiInputFuzz, public testing::WithParamInterface<fs::path> {};

// Each input replays on the instrument its seed built.
TEST_P(KeptInputs, StillLeaveNothingSoundingAndNothingMalformed) {
  std::ifstream in(GetParam());
  Actions actions;
  unsigned seed = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# seed ", 0) == 0) seed = static_cast<unsigned>(std::stoul(line.substr(7)));
    if (!line.empty() && line[0] != '#') actions.push_back(line);
  }
  ASSERT_FALSE(actions.empty());
  setUp(seed);
  play(actions);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, KeptInputs, testing::ValuesIn(keptInputs()),
                         [](const testing::TestParamInfo<fs::path>& info) { return info.param.stem().string(); });

}  // namespace

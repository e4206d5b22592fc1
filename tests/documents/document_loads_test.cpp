// Document loads while the engine plays: the engine is paused only to
// install what was read, resumes recompiled and reset whatever the outcome,
// and the solution root names a file only once it has been loaded from it.

#include "documents/document_loads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "documents/score_document.h"
#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/score_fields.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/stage_engine.h"

using namespace std::chrono_literals;

namespace {

std::string documentText(const std::string& element, bool overlay = false) {
  return R"(<?xml version="1.0" encoding="utf-8"?><sorvalinte version="2" release="0" indice="20008")" +
         std::string(overlay ? R"( include="1">)" : ">") + element + "</sorvalinte>";
}

std::string userWithTransposition(int halfTones) {
  return documentText(R"(<user><misc transpose=")" + std::to_string(halfTones) + R"(" resettranspose="0"/></user>)");
}

// Counts what the engine does when it resumes.
struct ResumeSteps {
  // Static, so the hooks can count without capturing an object; the constructor therefore sets
  // both back to zero for each new instance.
  static inline int recompiles = 0;
  static inline int resets = 0;
  ResumeSteps() {
    recompiles = resets = 0;
    engineSteps().recompileScore = [](int) { ++recompiles; };
    engineSteps().resetEngineAfterReload = [] { ++resets; };
  }
  // Puts back default steps, not the ones found at construction, so instances must not be nested.
  ~ResumeSteps() { engineSteps() = EngineSteps{}; }
};

struct Kind {
  const char* name;
  std::function<bool(const std::string&)> load;
  // The solution's field that holds this kind's file name. Tests read it through currentSolution,
  // and also compare it to recognise the score kind.
  std::string TavuSolution::*fileName;
  std::string goodText;
};

const Kind kKinds[] = {
    {"translator", loadTranslatorLocked, &TavuSolution::filemapper, documentText("<mapper><name>t</name></mapper>")},
    {"user", loadUserLocked, &TavuSolution::fileuser, userWithTransposition(3)},
    // Over the current score, which keeps its own flags.
    {"score", loadScoreLocked, &TavuSolution::filescore, documentText("<score><name>s</name></score>", true)},
};

// Notes, for every message logged, whether the MIDI input could have been
// processed at that moment: whether another thread could take the
// processors' mutex.
class InputFreeWhileLogging : public wxLog {
 public:
  // SetActiveTarget returns the target it replaces, which the destructor puts back. Log targets in
  // one scope must therefore end in reverse order of their creation.
  InputFreeWhileLogging() : previous_(wxLog::SetActiveTarget(this)) {}
  ~InputFreeWhileLogging() override { wxLog::SetActiveTarget(previous_); }
  std::vector<bool> inputFree;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString&) override {
    // The attempt needs a thread of its own: a thread that already holds a mutex cannot find that
    // out with try_lock. Waiting for the result keeps the load at the point where it logged, so
    // the answer is about that moment.
    inputFree.push_back(std::async(std::launch::async, [] {
                          if (!processorMutex.try_lock()) return false;
                          processorMutex.unlock();
                          return true;
                        }).get());
  }

 private:
  wxLog* previous_;
};

}  // namespace

TEST(DocumentLoads, AFileIsReadAndParsedBeforeTheEngineIsPaused) {
  TempFolder folder;
  const std::string damaged = folder.file("damaged.doc");
  writeFile(damaged, "<sorvalinte><unclosed>");
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    ScopedSolution solution;
    ResumeSteps steps;
    InputFreeWhileLogging log;
    EXPECT_FALSE(kind.load(damaged));
    // With no message there would be no probe, and the loop below would pass without checking
    // anything.
    ASSERT_FALSE(log.inputFree.empty()) << "the parse error is logged";
    for (bool free : log.inputFree) EXPECT_TRUE(free);
  }
}

// Filling the score from the file logs what it refuses, here a play order
// longer than the score allows; plain, or over the current score, which
// keeps what the file does not give.
TEST(DocumentLoads, AScoreIsFilledFromItsFileBeforeTheEngineIsPaused) {
  std::string items;
  // The loop includes kMaxSystems itself, which makes one item more than fits. All of them name
  // system 0, the only one in the file.
  for (int i = 0; i <= kMaxSystems; ++i) items += R"(<item system="0"/>)";
  const std::string score =
      "<score><listesystem><system/></listesystem><ordersystem>" + items + "</ordersystem></score>";
  TempFolder folder;
  for (bool overlay : {false, true}) {
    SCOPED_TRACE(overlay ? "overlay" : "plain");
    const std::string path = folder.file("long order.tvp");
    writeFile(path, documentText(score, overlay));
    ScopedSolution solution;
    ResumeSteps steps;
    // Set before the load so that the two passes differ: the overlay must carry it over, the plain
    // load must end with an empty composer.
    currentSolution->score->composer = "kept";
    InputFreeWhileLogging log;
    ASSERT_TRUE(loadScoreLocked(path));
    ASSERT_FALSE(log.inputFree.empty()) << "the overflow is logged";
    for (bool free : log.inputFree) EXPECT_TRUE(free);
    EXPECT_EQ(currentSolution->score->composer, overlay ? "kept" : "");
    EXPECT_EQ(steps.recompiles, 1);
  }
}

// An overlay ends as a read over a copy of the whole score would, but the
// score's own systems, events and all, move into the new score: no pause
// copies them.
TEST(DocumentLoads, AnOverlayKeepsTheScoresOwnSystemsAndEndsAsAReadOverACopy) {
  const std::string overlays[] = {
      "<score/>",
      "<score><name>n</name><listesystem><system><name>added</name><listeevent><event start=\"5\"/></listeevent>"
      "</system></listesystem><ordersystem><item system=\"3\"/><item system=\"1\"/></ordersystem></score>",
  };
  TempFolder folder;
  for (const std::string& overlay : overlays) {
    SCOPED_TRACE(overlay);
    const std::string path = folder.file("overlay.tvp");
    writeFile(path, documentText(overlay, true));
    ScopedSolution solution;
    ResumeSteps steps;
    currentSolution->score = full_score::make(3, 40);
    // Read before the load, while the current score still has its systems; afterwards they belong
    // to the new score. This gives the result to compare with at the end.
    const std::unique_ptr<TavuPartition> expected =
        readPartition(openPartitionFile(path), currentSolution->score.get());
    ASSERT_TRUE(expected);
    // Addresses only, taken before the load. Equal contents would not show whether a system was
    // moved or copied.
    std::vector<const SystemRecord*> own;
    for (const SystemRecord* system : currentSolution->score->systems) own.push_back(system);

    ASSERT_TRUE(loadScoreLocked(path));
    const SystemList& systems = currentSolution->score->systems;
    // Stops before the last entry, the end marker, since an added system goes in front of it. For
    // example, A, B, end becomes A, B, added, end: A and B keep their places and the marker moves
    // from index 2 to 3.
    for (std::size_t i = 0; i + 1 < own.size(); ++i) EXPECT_EQ(systems.at(static_cast<int>(i)), own[i]);
    EXPECT_EQ(systems.at(systems.count() - 1), own.back()) << "the end marker";
    expectSame(*expected, *currentSolution->score);
  }
}

TEST(DocumentLoads, EveryLoadResumesRecompiledAndResetAndNamesOnlyAFileItLoaded) {
  TempFolder folder;
  const std::string good = folder.file("good.doc");
  const std::string damaged = folder.file("damaged.doc");
  writeFile(damaged, "PK\x03\x04 not an archive");
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    writeFile(good, kind.goodText);
    ScopedSolution solution;
    ResumeSteps steps;
    LogCapture log;
    // A name that neither load uses, so the failed load can be seen to leave it and the good one
    // to replace it.
    currentSolution->*kind.fileName = "/documents/before";

    EXPECT_FALSE(kind.load(damaged));
    EXPECT_EQ(currentSolution->*kind.fileName, "/documents/before") << "a save would overwrite the old file";
    EXPECT_EQ(steps.recompiles, 1);
    EXPECT_EQ(steps.resets, 1);
    EXPECT_GE(log.count(wxLOG_Error, damaged), 1);

    // Same solution and same counters as the failed load, so the totals below go from 1 to 2.
    EXPECT_TRUE(kind.load(good));
    EXPECT_EQ(currentSolution->*kind.fileName, good);
    EXPECT_EQ(steps.recompiles, 2);
    EXPECT_EQ(steps.resets, 2);
    EXPECT_TRUE(currentSolution->engineReady);
  }
}

TEST(DocumentLoads, OnlyScoreLoadsAskForTheScoreTreeToBeRebuilt) {
  TempFolder folder;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = folder.file(kind.name);
    writeFile(path, kind.goodText);
    ScopedSolution solution;
    ResumeSteps steps;
    // Cleared after the setup, so a 1 below can only come from the load.
    currentSolution->score->treeRebuildPending = 0;
    ASSERT_TRUE(kind.load(path));
    EXPECT_EQ(currentSolution->score->treeRebuildPending, kind.fileName == &TavuSolution::filescore ? 1 : 0);
  }
}

TEST(DocumentLoads, ASolutionReplacesTheRootOnlyWhenItCouldBeRead) {
  TempFolder folder;
  writeFile(folder.file("piece.tvp"), documentText("<score/>"));
  writeFile(folder.file("set.tvs"),
            R"(<?xml version="1.0" encoding="UTF-8"?><sorvalinte version="2" release="0"><solution>)"
            R"(<filescore file="piece.tvp"/></solution></sorvalinte>)");
  writeFile(folder.file("broken.tvs"), "<sorvalinte><solution>");
  ScopedSolution solution;
  ResumeSteps steps;
  LogCapture log;

  TavuSolution* before = currentSolution;
  EXPECT_FALSE(loadSolutionLocked(folder.file("broken.tvs")));
  EXPECT_EQ(currentSolution, before);
  EXPECT_EQ(steps.resets, 1);

  EXPECT_TRUE(loadSolutionLocked(folder.file("set.tvs")));
  EXPECT_NE(currentSolution, before);
  // The solution file gives only "piece.tvp"; the name kept is the full path in the solution's own
  // folder.
  EXPECT_EQ(currentSolution->filescore, folder.file("piece.tvp"));
  // One for the failed load and one for the good one: the score loaded along with the solution
  // adds none of its own.
  EXPECT_EQ(steps.recompiles, 2);
  EXPECT_TRUE(currentSolution->engineReady);
}

// The player keeps playing while user documents with different
// transpositions are loaded one after the other: every note is played, in
// the order it came, each transposed by one document or the other.
TEST(DocumentLoads, InputArrivingDuringLoadsIsPlayedAfterThemInItsOrder) {
  auto owned = std::make_unique<platform::midi::LoopbackMidi>();
  // The backend takes ownership below, so this pointer is good only until another backend is
  // installed at the end of the test.
  platform::midi::LoopbackMidi* loopback = owned.get();
  const int keyboard = loopback->addDevice(platform::midi::Direction::input, "Keyboard");
  loopback->addDevice(platform::midi::Direction::output, "Out");
  platform::midi::installBackend(std::move(owned));
  {
    TempFolder folder;
    const std::string documents[] = {folder.file("plain.tvu"), folder.file("octave.tvu")};
    writeFile(documents[0], userWithTransposition(0));
    writeFile(documents[1], userWithTransposition(12));
    StageEngine stage;
    ASSERT_TRUE(stage.start(keyboard, 0));

    constexpr int kNotes = 300;
    // Pitches run from 40 to 63 and start again, so even 12 half tones up they stay at 75 or
    // below, inside the MIDI range.
    auto pitchOf = [](int i) { return 40 + i % 24; };
    // Velocities run from 1 to 120, never 0, because a note-on with velocity 0 means note-off.
    // Neighbouring notes always differ, which lets the velocity show the order whatever the
    // transposition.
    auto velocityOf = [](int i) { return 1 + i % 120; };
    std::atomic<bool> played{false};
    std::thread player([&] {
      for (int i = 0; i < kNotes; ++i) {
        auto pitch = static_cast<std::uint8_t>(pitchOf(i));
        loopback->inject(keyboard, {0x90, pitch, static_cast<std::uint8_t>(velocityOf(i))});
        loopback->inject(keyboard, {0x80, pitch, 0});
        std::this_thread::sleep_for(200us);
      }
      played = true;
    });
    // Its parity picks the document, so plain and octave alternate for as long as the player is
    // sending.
    int loads = 0;
    while (!played) ASSERT_TRUE(loadUserLocked(documents[loads++ % 2]));
    player.join();
    ASSERT_TRUE(loopback->waitUntilDelivered());

    // Keeps three-byte note-ons with a velocity above 0, on any channel; note-offs and other
    // messages are left out.
    auto noteOns = [&] {
      std::vector<std::vector<std::uint8_t>> ons;
      for (const auto& sent : loopback->sent())
        if (sent.bytes.size() == 3 && (sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[2] > 0) ons.push_back(sent.bytes);
      return ons;
    };
    // Delivered input may not have come out yet, so the output is polled for up to 10 seconds. On
    // a timeout the size check below fails and stops the test before a missing note is indexed.
    for (auto until = std::chrono::steady_clock::now() + 10s;
         noteOns().size() < kNotes && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(10ms);
    auto ons = noteOns();
    ASSERT_EQ(ons.size(), std::size_t{kNotes}) << "after " << loads << " loads";
    // At least three loads, so both documents were in use and one of them came back.
    EXPECT_GT(loads, 2);
    for (int i = 0; i < kNotes; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ons[i][2], velocityOf(i)) << "played out of order";
      // Note 30, for example, is sent as 46 and must come out as 46 or 58.
      int shift = ons[i][1] - pitchOf(i);
      EXPECT_TRUE(shift == 0 || shift == 12) << "transposed by " << shift;
    }
  }
  // The inner block has ended by now, so the stage engine is gone before its backend is removed.
  platform::midi::installBackend(nullptr);
}

// Import into a new score, against a bare walk of the same bytes that visits
// every chunk and event and builds nothing, in the same run: the ratio is
// what building the score costs over reading the file. The files: the
// largest MIDI file of the Debian packages that the tests use (190 KB, past
// the 8000 events a system holds), and a hostile one whose note-offs each
// search the whole track for a note it never had. The import's time
// includes reading the file and freeing the score, as an import frees the
// score it replaces.
//
// A second floor, for the largest file: making and freeing the records the
// import leaves (as many events, each with as many notes, all of default
// values, appended to a list that then frees them), which no import can
// avoid, timed alternately with the same import.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/compare_blocks.h"
#include "documents/midi_file_import.h"
#include "tests/support/smf_bytes.h"

namespace {

namespace fs = std::filesystem;

fs::path largestMidiFile() {
  fs::path largest;
  for (const char* folder : {"/usr/share/planetblupi/music", "/usr/share/games/openttd/baseset/openmsx"}) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
      if (entry.path().extension() == ".mid" && (largest.empty() || entry.file_size() > fs::file_size(largest)))
        largest = entry.path();
  }
  return largest;
}

class CountingVisitor final : public SmfVisitor {
 public:
  std::int64_t events = 0;
  void header(int) override {}
  void track(int) override {}
  void channelMessage(MidiMsg, std::int64_t) override { ++events; }
  void metaEvent(int, std::span<const std::uint8_t>, std::int64_t) override { ++events; }
};

// The floors the import is set beside.
enum class Floor { walk, records };

// Per event of the file's imported system, its number of notes.
std::vector<int> importedNoteCounts(const fs::path& file) {
  std::vector<int> counts;
  if (std::unique_ptr<TavuPartition> score = readStandardMidiFile(file.string()))
    for (const ScoreEvent* event : score->systems.at(0)->events) counts.push_back(event->chord.listenote.count());
  return counts;
}

void makeAndFreeRecords(const std::vector<int>& noteCounts) {
  ScoreEventList events;
  for (int notes : noteCounts) {
    ScoreEvent* event = events.insertAt(cloneScoreEvent(nullptr, 0, 0), events.count());
    for (int n = 0; n < notes; ++n) event->chord.listenote.insert(nullptr, -1);
  }
  benchmark::DoNotOptimize(events);
}

void compareImportAndFloor(benchmark::State& state, const fs::path& file, Floor floor) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // What the import passes over is logged at every import.
  wxLogNull quiet;
  const std::vector<int> noteCounts = floor == Floor::records ? importedNoteCounts(file) : std::vector<int>{};
  int imported = 0;
  std::int64_t walked = 0;
  compareBlocks(
      state,
      [&] {
        std::unique_ptr<TavuPartition> score = readStandardMidiFile(file.string());
        if (!score) return state.SkipWithError("the file did not import");
        imported = score->systems.at(0)->events.count();
      },
      [&] {
        if (floor == Floor::records) return makeAndFreeRecords(noteCounts);
        CountingVisitor visitor;
        if (!walkStandardMidiFile(bytes, visitor, file.string())) return state.SkipWithError("the walk failed");
        walked = visitor.events;
      },
      "import", floor == Floor::walk ? "walk" : "records");
  state.counters["file_kB"] = static_cast<double>(bytes.size()) / 1024.0;
  state.counters["score_events"] = imported;
  if (floor == Floor::walk) state.counters["file_events"] = static_cast<double>(walked);
}

void importLargestMidiFile(benchmark::State& state, Floor floor) {
  const fs::path file = largestMidiFile();
  if (file.empty()) return state.SkipWithError("no MIDI file: run scripts/install-deps");
  compareImportAndFloor(state, file, floor);
}

BENCHMARK_CAPTURE(importLargestMidiFile, besideWalk, Floor::walk)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importLargestMidiFile, besideRecords, Floor::records)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// 7999 events of one note each, then 300001 note-offs of a pitch that no
// note has.
void importNoteOffsWithoutNotes(benchmark::State& state) {
  SmfBytes track;
  auto append = [&](const SmfBytes& event) { track.insert(track.end(), event.begin(), event.end()); };
  for (int i = 0; i < ScoreEventList::kCapacity - 1; ++i) append(smfNoteOn(1, 60));
  for (int i = 0; i < 300001; ++i) append(smfNoteOff(0, 61));
  std::string folder = (fs::temp_directory_path() / "sorv-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  const fs::path file = fs::path(folder) / "note-offs.mid";
  {
    const SmfBytes bytes = smfFile(0, 96, {track});
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  compareImportAndFloor(state, file, Floor::walk);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

BENCHMARK(importNoteOffsWithoutNotes)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

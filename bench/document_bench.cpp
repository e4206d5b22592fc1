// Load and save of a full translator document (tests/documents/
// full_translator.h) and load of a full score (62 systems, one of 7999
// events), plain and ZIP, against the toolkit's XML document loading and
// saving the same file bare in the same run: the ratios show what the checks
// of a load (size, depth, entities) and the records, and the atomic save
// with its syncs, cost over the toolkit's own work. And how long a score
// load, plain or over the full score, keeps the MIDI input waiting: the
// longest wait of another thread for the processors' mutex while the engine
// loads the score.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/percentiles.h"
#include "documents/score_document.h"
#include "documents/translator_document.h"
#include "documents/document_loads.h"
#include "engine/engine_locks.h"
#include "engine/score/score_recompile.h"
#include "engine/solution.h"
#include "tests/documents/full_score_document.h"
#include "tests/documents/full_translator.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// How one kind of document is made full and saved.
struct DocumentKind {
  std::string entryName;
  std::string TavuSolution::*fileName;
  void (*fill)(TavuSolution&);
  bool (*save)(bool plainXml);
};

const DocumentKind kTranslator{"Song.tvt", &TavuSolution::filemapper,
                               [](TavuSolution& solution) { solution.translator = full_translator::make(); },
                               saveTranslateurXml};
const DocumentKind kScore{"Song.tvp", &TavuSolution::filescore,
                          [](TavuSolution& solution) { solution.score = full_score::make(); }, savePartitionXml};

// A solution root holding a full document, saved once in the chosen
// container to a folder of its own.
class DocumentFiles {
 public:
  DocumentFiles(const DocumentKind& kind, bool plain) : kind_(kind), plain_(plain) {
    folder_ = std::filesystem::temp_directory_path() / ("document_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    cloneSolution();
    kind_.fill(*currentSolution);
    currentSolution->*kind_.fileName = file(kind_.entryName);
    path_ = currentSolution->*kind_.fileName;
    kind_.save(plain_);
  }
  ~DocumentFiles() {
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
    std::filesystem::remove_all(folder_);
  }
  DocumentFiles(const DocumentFiles&) = delete;
  DocumentFiles& operator=(const DocumentFiles&) = delete;

  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  // Where the document was saved (a load may rename the root's copy).
  const std::string& path() const { return path_; }
  bool plain() const { return plain_; }
  std::uintmax_t bytes() const { return std::filesystem::file_size(path()); }

  bool bareLoad(wxXmlDocument& document) const {
    wxFFileInputStream in(path());
    if (plain_) return document.Load(in);
    wxZipInputStream zip(in);
    std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
    return entry && document.Load(zip);
  }
  bool bareSave(const wxXmlDocument& document, const std::string& target) const {
    wxFFileOutputStream out(target);
    if (plain_) return document.Save(out);
    wxZipOutputStream zip(out);
    return zip.PutNextEntry(kind_.entryName) && document.Save(zip) && zip.Close();
  }

 private:
  const DocumentKind& kind_;
  bool plain_;
  std::filesystem::path folder_;
  std::string path_;
};

// Times `ours` and `bare` alternately and reports their medians and ratio.
void compare(benchmark::State& state, const DocumentFiles& files, const std::function<bool()>& ours,
             const std::function<bool()>& bare) {
  std::vector<double> oursMs, bareMs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!ours()) state.SkipWithError("our document call failed");
    oursMs.push_back(msSince(start));
    start = std::chrono::steady_clock::now();
    if (!bare()) state.SkipWithError("the toolkit's call failed");
    bareMs.push_back(msSince(start));
    state.SetIterationTime(oursMs.back() / 1000.0);
  }
  std::sort(oursMs.begin(), oursMs.end());
  std::sort(bareMs.begin(), bareMs.end());
  state.counters["file_kB"] = static_cast<double>(files.bytes()) / 1024.0;
  state.counters["ours_median_ms"] = percentile(oursMs, 0.5);
  state.counters["bare_median_ms"] = percentile(bareMs, 0.5);
  state.counters["ours_to_bare"] = percentile(oursMs, 0.5) / percentile(bareMs, 0.5);
}

// Argument: 1 plain XML, 0 ZIP.
void loadTranslator(benchmark::State& state) {
  DocumentFiles files(kTranslator, state.range(0) == 1);
  compare(
      state, files, [&] { return loadTranslateurXml(files.path()); },
      [&] {
        wxXmlDocument document;
        return files.bareLoad(document);
      });
}

void saveTranslator(benchmark::State& state) {
  DocumentFiles files(kTranslator, state.range(0) == 1);
  wxXmlDocument parsed;
  if (!files.bareLoad(parsed)) state.SkipWithError("the saved file does not parse");
  const std::string barePath = files.file("bare.tvt");
  compare(
      state, files, [&] { return saveTranslateurXml(files.plain()); },
      [&] { return files.bareSave(parsed, barePath); });
}

void loadScore(benchmark::State& state) {
  DocumentFiles files(kScore, state.range(0) == 1);
  compare(
      state, files, [&] { return loadPartitionXml(files.path()); },
      [&] {
        wxXmlDocument document;
        return files.bareLoad(document);
      });
}

// The longest time another thread waited for the processors' mutex, as the
// MIDI input does, while the engine loaded a score file (the recompile of
// the new score included), beside the whole load and beside one recompile
// of the loaded score, which is all the wait should hold. The file is the
// full score, or a small one read over the full score loaded.
void scoreLoadHoldsTheEngine(benchmark::State& state, const std::function<std::string(const DocumentFiles&)>& file) {
  DocumentFiles files(kScore, state.range(0) == 1);
  const std::string path = file(files);
  std::vector<double> heldMs, loadMs, recompileMs;
  for (auto _ : state) {
    std::atomic<bool> loading{true};
    double longestWait = 0;
    std::thread input([&] {
      while (loading) {
        auto start = std::chrono::steady_clock::now();
        processorMutex.lock();
        processorMutex.unlock();
        longestWait = std::max(longestWait, msSince(start));
      }
    });
    auto start = std::chrono::steady_clock::now();
    if (!loadScoreLocked(path)) state.SkipWithError("the score did not load");
    loadMs.push_back(msSince(start));
    loading = false;
    input.join();
    heldMs.push_back(longestWait);
    state.SetIterationTime(loadMs.back() / 1000.0);
    state.PauseTiming();
    start = std::chrono::steady_clock::now();
    recompileScore(0);
    recompileMs.push_back(msSince(start));
    state.ResumeTiming();
  }
  std::sort(heldMs.begin(), heldMs.end());
  std::sort(loadMs.begin(), loadMs.end());
  state.counters["load_median_ms"] = percentile(loadMs, 0.5);
  state.counters["input_wait_median_ms"] = percentile(heldMs, 0.5);
  state.counters["input_wait_max_ms"] = heldMs.back();
  std::sort(recompileMs.begin(), recompileMs.end());
  state.counters["recompile_median_ms"] = percentile(recompileMs, 0.5);
  state.counters["wait_to_recompile"] = percentile(heldMs, 0.5) / percentile(recompileMs, 0.5);
}

void plainScoreLoadHoldsTheEngine(benchmark::State& state) {
  scoreLoadHoldsTheEngine(state, [](const DocumentFiles& files) { return files.path(); });
}

// A small file read over the full score loaded from its file: it renames
// the score and keeps its track assignments, so the score keeps its size
// and its compile load after load.
void overlayLoadHoldsTheEngine(benchmark::State& state) {
  scoreLoadHoldsTheEngine(state, [&state](const DocumentFiles& files) {
    if (!loadScoreLocked(files.path())) state.SkipWithError("the full score did not load");
    std::string assignments;
    const TavuPartition& full = *currentSolution->score;
    for (int track = 0; track < 16; ++track)
      for (auto [name, value] : {std::pair{"voice", full.voice[track]}, std::pair{"display", full.display[track]}})
        if (value >= 0) assignments += " " + (name + std::to_string(track)) + "=\"" + std::to_string(value) + "\"";
    const std::string overlay = files.file("overlay.tvp");
    const std::string text = R"(<?xml version="1.0"?><sorvalinte version="2" include="1"><score)" + assignments +
                             "><name>o</name></score></sorvalinte>";
    wxFFileOutputStream(overlay).Write(text.data(), text.size());
    return overlay;
  });
}

BENCHMARK(loadTranslator)->Arg(1)->Arg(0)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(saveTranslator)->Arg(1)->Arg(0)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(loadScore)->Arg(1)->Arg(0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(plainScoreLoadHoldsTheEngine)->Arg(1)->Arg(0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(overlayLoadHoldsTheEngine)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

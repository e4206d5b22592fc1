// Load and save of a full translator document (tests/documents/
// full_translator.h), plain and ZIP, against the toolkit's XML document
// loading and saving the same file bare in the same run: the ratios show
// what the checks of a load (size, depth, entities) and the records, and the
// atomic save with its syncs, cost over the toolkit's own work.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/percentiles.h"
#include "documents/translator_document.h"
#include "engine/solution.h"
#include "tests/documents/full_translator.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A solution root holding the full translator, saved once in the chosen
// container to a folder of its own.
class TranslatorFiles {
 public:
  explicit TranslatorFiles(bool plain) : plain_(plain) {
    folder_ = std::filesystem::temp_directory_path() / ("document_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    cloneSolution();
    currentSolution->translator = full_translator::make();
    currentSolution->filemapper = file("Song.tvt");
    saveTranslateurXml(plain_);
  }
  ~TranslatorFiles() {
    TavuSolution* solution = currentSolution;
    currentSolution = nullptr;
    freeSolution(solution);
    std::filesystem::remove_all(folder_);
  }
  TranslatorFiles(const TranslatorFiles&) = delete;
  TranslatorFiles& operator=(const TranslatorFiles&) = delete;

  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  const std::string& path() const { return currentSolution->filemapper; }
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
    return zip.PutNextEntry("Song.tvt") && document.Save(zip) && zip.Close();
  }

 private:
  bool plain_;
  std::filesystem::path folder_;
};

// Times `ours` and `bare` alternately and reports their medians and ratio.
void compare(benchmark::State& state, const TranslatorFiles& files, const std::function<bool()>& ours,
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
  TranslatorFiles files(state.range(0) == 1);
  compare(
      state, files, [&] { return loadTranslateurXml(files.path()); },
      [&] {
        wxXmlDocument document;
        return files.bareLoad(document);
      });
}

void saveTranslator(benchmark::State& state) {
  TranslatorFiles files(state.range(0) == 1);
  wxXmlDocument parsed;
  if (!files.bareLoad(parsed)) state.SkipWithError("the saved file does not parse");
  const std::string barePath = files.file("bare.tvt");
  compare(
      state, files, [&] { return saveTranslateurXml(files.plain()); },
      [&] { return files.bareSave(parsed, barePath); });
}

BENCHMARK(loadTranslator)->Arg(1)->Arg(0)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(saveTranslator)->Arg(1)->Arg(0)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

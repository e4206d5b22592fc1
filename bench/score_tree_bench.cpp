// The score tree of the full score (bench/full_score.h) built with every
// "Mesures" folder and every measure opened, against a bare tree control
// filled with as many plain text items. Needs a display (xvfb-run).

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/trees/document_trees.h"
#include "app/trees/tree_item_kinds.h"
#include "bench/full_score.h"
#include "bench/percentiles.h"
#include "engine/score/score_recompile.h"

namespace {
// Opens every "Mesures" folder and every measure of the score tree; returns
// how many items the tree then holds.
std::size_t openEveryMeasure(tavuTreeScore& tree) {
  wxTreeItemIdValue systems;
  for (wxTreeItemId system = tree.GetFirstChild(tree.systemsFolderItem, systems); system.IsOk();
       system = tree.GetNextChild(tree.systemsFolderItem, systems)) {
    // The folder of measures is taken to be the system's last child. Its items have to be added
    // before the inner loop, which would otherwise find nothing to walk.
    auto* record = tree.itemRecord<SystemRecord>(system);
    const wxTreeItemId folder = tree.GetLastChild(system);
    tree.addMeasuresLazily(folder, record);
    wxTreeItemIdValue measures;
    for (wxTreeItemId measure = tree.GetFirstChild(folder, measures); measure.IsOk();
         measure = tree.GetNextChild(folder, measures))
      tree.addMeasureEventsLazily(measure, &record->events, tree.getItemExtra(measure));
  }
  // The count includes the root item, which the bare tree's loop allows for.
  return tree.GetCount();
}

void BM_ScoreTreeOpened(benchmark::State& state) {
  full_score::Root root;
  root.fill();
  recompileScore(0);
  // The frame is the parent of both trees and is never shown; destroying it at the end takes them
  // with it.
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  auto* tree = new tavuTreeScore(frame, wxID_ANY);
  auto* bare = new wxTreeCtrl(frame, wxID_ANY);
  std::vector<double> oursMs, bareMs;
  std::size_t items = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tree->buildScoreTree();
    items = openEveryMeasure(*tree);
    oursMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

    start = std::chrono::steady_clock::now();
    // Clearing comes first because a tree control holds one root at a time. It is timed too, and
    // from the second iteration on it removes the previous fill.
    bare->DeleteAllItems();
    const wxTreeItemId top = bare->AddRoot("root");
    // Starts at 1 since the root is already one item: for a count of 5, four are appended.
    for (std::size_t i = 1; i < items; ++i) bare->AppendItem(top, "Mesure 12 (140)");
    bareMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    state.SetIterationTime(oursMs.back() / 1e3);
  }
  // percentile() indexes into sorted values: with 5 runs, 5 * 0.5 = 2.5 is cut to index 2, the
  // middle one.
  std::sort(oursMs.begin(), oursMs.end());
  std::sort(bareMs.begin(), bareMs.end());
  const double ours = percentile(oursMs, 0.5), plain = percentile(bareMs, 0.5);
  state.counters["items"] = static_cast<double>(items);
  state.counters["score_tree_ms"] = ours;
  state.counters["bare_tree_ms"] = plain;
  state.counters["score_to_bare"] = ours / plain;
  frame->Destroy();
}
BENCHMARK(BM_ScoreTreeOpened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before wxEntryStart, which then uses it instead of making
  // its own; wxEntryCleanup deletes it.
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  benchmark::Initialize(&argc, argv);
  // Runs without an event loop: the benchmark calls the controls directly.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}

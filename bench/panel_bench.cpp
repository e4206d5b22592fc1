// A settings page built and filled from its description, against the same
// controls made and set by hand in a bare panel: the chord page and the
// page with the most controls so far (a played note's). Needs a display
// (xvfb-run).

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/shell/window_globals.h"
#include "bench/percentiles.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "panel/page_registry.h"
#include "panel/settings_panel.h"

namespace {
// Fractional milliseconds on a clock that never runs backwards: 1500 microseconds give 1.5.
double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The page's controls made by hand, each set once, as a page without a
// description would.
void buildBare(wxWindow& parent, const PageDescription& page, const PanelChoices& choices) {
  // Each call starts from an empty panel. From the second iteration on, clearing away the previous
  // run's controls falls inside the bare side's time.
  parent.DestroyChildren();
  auto* grid = new wxFlexGridSizer(2, 5, 0);
  for (const ControlSpec& spec : page.controls) {
    wxWindow* control = nullptr;
    switch (spec.kind) {
      case ControlKind::label:
        control = new wxStaticText(&parent, spec.id, spec.label);
        break;
      case ControlKind::text: {
        auto* text = new wxTextCtrl(&parent, spec.id);
        // ChangeValue sets the text without sending a text event, which SetValue would send.
        text->ChangeValue("Do5 I");
        control = text;
        break;
      }
      case ControlKind::check: {
        auto* box = new wxCheckBox(&parent, spec.id, spec.label);
        box->SetValue(true);
        control = box;
        break;
      }
      case ControlKind::spin: {
        auto* spin = new wxSpinCtrl(&parent, spec.id, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                    spec.min, spec.max, spec.min);
        // The control is made at its minimum, so this changes the value whenever the range holds
        // more than one number.
        spin->SetValue(spec.max);
        control = spin;
        break;
      }
      case ControlKind::choice: {
        wxArrayString entries;
        // With no list the entries stay empty, and both the initial text and the selection below
        // must allow for that. With four entries, index 3 ends up selected.
        if (spec.list != ChoiceListId::none)
          for (const std::string& entry : choices[spec.list]) entries.Add(wxString::FromUTF8(entry));
        auto* combo = new wxComboBox(&parent, spec.id, entries.empty() ? wxString() : entries[0], wxDefaultPosition,
                                     wxDefaultSize, entries, wxCB_READONLY);
        if (!entries.empty()) combo->SetSelection(static_cast<int>(entries.size()) - 1);
        control = combo;
        break;
      }
      default:
        // The two pages timed here have no other kind.
        continue;
    }
    control->SetToolTip(spec.help);
    grid->Add(control, 0, wxALL | wxEXPAND, 5);
  }
  // The panel owns its sizer: setting the new one deletes that of the previous call.
  parent.SetSizer(grid);
  parent.Layout();
}

// Times the described page and the bare one alternately in one frame, so both meet the same
// conditions. `record` is untyped: it must be of the kind that `type` describes, and outlive the
// call.
void timePage(benchmark::State& state, PanelPageType type, void* record) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  auto* panel = new tavuPanel(frame, wxID_ANY);
  // Set before the first build and cleared before the frame is destroyed, so the global never
  // outlasts the panel.
  settingsPanel = panel;
  auto* bare = new wxPanel(frame, wxID_ANY);
  frame->Show();
  PageRequest request;
  request.record = record;
  request.documentKind = userDocument;
  std::vector<double> oursMs, bareMs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    panel->buildDescribedPage(type, request);
    oursMs.push_back(msSince(start));

    PageContext context{record, 0, userDocument, &panel->choices};
    const PageDescription page = describePage(type, context);
    // The clock restarts here so that describing the page isn't counted against the bare controls.
    start = std::chrono::steady_clock::now();
    buildBare(*bare, page, panel->choices);
    bareMs.push_back(msSince(start));
    // Google Benchmark takes seconds, so 20 ms is passed as 0.02. Only the panel's build counts as
    // the iteration's time; the bare one appears in the counters.
    state.SetIterationTime(oursMs.back() / 1e3);
    state.counters["controls"] = static_cast<double>(page.controls.size());
  }
  // Sorting drops the pairing of runs, so the ratio below is one of medians, not a median of
  // ratios.
  std::sort(oursMs.begin(), oursMs.end());
  std::sort(bareMs.begin(), bareMs.end());
  const double ours = percentile(oursMs, 0.5), plain = percentile(bareMs, 0.5);
  state.counters["page_ms"] = ours;
  state.counters["bare_ms"] = plain;
  state.counters["page_to_bare"] = ours / plain;
  settingsPanel = nullptr;
  // Destroy only queues a top-level window for deletion. No event loop runs here, so the idle pass
  // has to delete it, while the caller's record still exists.
  frame->Destroy();
  wxTheApp->ProcessIdle();
}

void BM_ChordPage(benchmark::State& state) {
  ChordRecord chord;
  chord.name = "C maj";
  timePage(state, pageChord, &chord);
}
BENCHMARK(BM_ChordPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlayedNotePage(benchmark::State& state) {
  NoteRecord note;
  note.pitch = 60;
  timePage(state, pageChordNote, &note);
}
BENCHMARK(BM_PlayedNotePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
}  // namespace

// wxWidgets is started and ended by hand because the benchmarks run in place of its main loop. The
// app instance must be set before wxEntryStart, and windows can be made only after that succeeds.
int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 1;
  wxTheApp->CallOnInit();
  cloneSolution();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The exchange empties the global before the solution is freed, so it never points to freed
  // memory.
  freeSolution(currentSolution.exchange(nullptr));
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}

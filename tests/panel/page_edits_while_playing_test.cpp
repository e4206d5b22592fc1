// Settings pages of the four document trees opened, changed and confirmed
// while a keyboard plays: whatever the pages change under the engine lock,
// once every key is released and every chord stopped nothing sounds.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/event_thread.h"
#include "engine/records/document_kind.h"
#include "panel/page_registry.h"
#include "tests/support/log_capture.h"
#include "tests/support/performance_rig.h"
#include "tests/support/property_seeds.h"
#include "ui/shell_services.h"

namespace {

// What the main window does with a saved page: an undo step, whose lock's
// release recompiles the score.
class UndoStepShell : public Shell {
 public:
  // The object registers its own address and its destructor sets the installed shell to null. A
  // copy would do the same when it died and unhook the one still in use, so copying is deleted.
  UndoStepShell() { installShell(this); }
  ~UndoStepShell() override { installShell(nullptr); }
  UndoStepShell(const UndoStepShell&) = delete;
  UndoStepShell& operator=(const UndoStepShell&) = delete;

  void recordUndoStep(int documentKind) override {
    // editAndConfirm already holds the engine lock when it gets here, so this lock nests inside
    // that one and must be balanced by the unlock below.
    lockEngine();
    TavuSolution& solution = *currentSolution;
    switch (documentKind) {
      case hardwareDocument:
        solution.hardwareUndo.record(*solution.hardware);
        break;
      case userDocument:
        solution.userUndo.record(*solution.user);
        break;
      case translatorDocument:
        solution.translatorUndo.record(*solution.translator);
        break;
      // The score takes this branch, and so would a kind not listed above.
      default:
        solution.scoreUndo.record(*solution.score);
        break;
    }
    // The first argument is true here and false in the outer release, since it is the undo step
    // that has to ask for the recompiling.
    unlockEngine(true, false);
  }
};

// A tree item with a page: what the tree gives the page.
struct TreePage {
  PanelPageType type;
  // The record's real type goes with the page type; a wrong pairing would compile, because the
  // pointer is void.
  void* record;
  // The port for the MIDI in and out pages, the voice for track handling, and 0 for the others.
  std::intptr_t index;
  int documentKind;
};

// Walks the solution's four documents and lists an entry for each page it meets, nested records
// included. The entries hold plain pointers into the records, so they stay good only as long as no
// record is freed or moved.
class TreePages {
 public:
  explicit TreePages(TavuSolution& solution) {
    hardware(*solution.hardware);
    user(*solution.user);
    translator(*solution.translator);
    score(*solution.score);
  }
  std::vector<TreePage> pages;

 private:
  // Each entry takes the document kind from kind_, so a document's walk has to set it before
  // adding its first page.
  void add(PanelPageType type, void* record, std::intptr_t index = 0) { pages.push_back({type, record, index, kind_}); }
  void curves(SliderList& list) {
    for (SliderRecord* slider : list) add(pageCurveTable, slider);
  }
  void tuning(Tuning& setting) {
    add(pageMusicalParameters, &setting);
    for (ProgrammeRecord* programme : setting.listechantuning.programme) add(pageChannelSettings, programme);
  }
  // A chord leads on to its tuning and its notes but never back to a selector, so the walk from
  // selector to chord always ends.
  void chord(ChordRecord& played) {
    add(pageChord, &played);
    tuning(played.tuning);
    for (NoteRecord* note : played.listenote) add(pageChordNote, note);
  }
  void selector(Selecteur& selecteur) {
    add(pageSelector, &selecteur);
    for (ChordRecord* trigger : selecteur.listechord) chord(*trigger);
  }
  // Sequences and mappings are different types with the same member names, which is all this
  // template asks of them.
  template <typename Record>
  void triggered(PanelPageType type, Record& record) {
    add(type, &record);
    selector(record.selecteur);
    tuning(record.tuning);
    for (ChordRecord* played : record.listechord) chord(*played);
  }
  void lists(SequenceList& sequences, MappingList& mappings) {
    for (SequenceRecord* sequence : sequences) triggered(pageSequence, *sequence);
    for (MappingRecord* mapping : mappings) triggered(pageTranslator, *mapping);
  }

  void hardware(TavuMateriel& hw) {
    kind_ = hardwareDocument;
    for (PanelPageType heading : {pageAudioInterface, pageReverbChorus, pageMidiThru, pageEqualiserCompressor,
                                  pageDefaultChannels, pageMidiOptions})
      add(heading, &hw);
    for (int port = 0; port < kMidiOutDevices; ++port) {
      add(pageMidiIn, &hw, port);
      add(pageMidiOut, &hw, port);
      tuning(hw.portTunings[port]);
    }
    for (ProcessorList* list : {&hw.inputProcessors, &hw.outputProcessors, &hw.thruProcessors})
      for (ProcessorRecord* processor : *list) add(pageMidiProcessor, processor);
    curves(hw.curves);
  }
  void user(TavuUtilisateur& u) {
    kind_ = userDocument;
    for (PanelPageType heading : {pageMixer, pageTempo, pageTransposition, pagePlayingParameters, pageNotation,
                                  pageScoreColours, pageInterpretation})
      add(heading, &u);
    for (int voice = 0; voice < 4; ++voice) {
      add(pageTrackHandling, &u, voice);
      selector(u.voice[voice]);
    }
    for (Selecteur* trigger : {&u.taptempo, &u.allnoteoff, &u.transposeup, &u.transposedown}) selector(*trigger);
    tuning(u.tuning);
    curves(u.curves);
    lists(u.listesequence, u.listemapping);
  }
  void translator(TavuTranslateur& t) {
    kind_ = translatorDocument;
    add(pageTrackNames, &t);
    add(pageDegrees, &t);
    for (StyleRecord* style : t.listestyle) {
      add(pageStyle, style);
      selector(style->selecteur);
      tuning(style->tuning);
      // A cell holds a single chord instead of a list, so it cannot go through triggered() and its
      // parts are added by hand.
      for (CellRecord* cell : style->listecellule) {
        add(pageCell, cell);
        selector(cell->selecteur);
        tuning(cell->tuning);
        chord(cell->chord);
        lists(cell->listesequence, cell->listemapping);
      }
      lists(style->listesequence, style->listemapping);
    }
    curves(t.curves);
  }
  void score(TavuPartition& s) {
    kind_ = scoreDocument;
    for (PanelPageType heading : {pageTrackNames, pageVoices, pageStaves, pageSystemsOrder, pageScoreInfo})
      add(heading, &s);
    tuning(s.tuning);
    // The last system gets no page: with three systems, 0 and 1 are listed. Adding 1 on the left
    // also makes an empty list or a single system give none.
    for (int i = 0; i + 1 < s.systems.count(); ++i) {
      SystemRecord& system = *s.systems.at(i);
      add(pageSystem, &system);
      tuning(system.tuning);
      for (ScoreEvent* event : system.events) add(pageEvent, event);
    }
    curves(s.curves);
  }
  int kind_ = hardwareDocument;
};

class PageEditsWhilePlaying : public PerformanceRig, public testing::WithParamInterface<unsigned> {
 protected:
  PageEditsWhilePlaying() { choices = makePanelChoices(); }

  // One control of the page set as a user would set it.
  void change(const PageDescription& page, PageValues& values) {
    // The pointers refer to the page's own controls, which stay in place while one is chosen.
    // Hidden or disabled controls, and those without a value, are out of a user's reach; the count
    // comes first so that at() is not asked for a missing name.
    std::vector<const ControlSpec*> editable;
    for (const ControlSpec& spec : page.controls)
      if (!spec.hidden && values.all().count(spec.name) && values.at(spec.name).enabled &&
          (spec.kind == ControlKind::text || spec.kind == ControlKind::check || spec.kind == ControlKind::spin ||
           spec.kind == ControlKind::choice || spec.kind == ControlKind::radio || spec.kind == ControlKind::slider))
        editable.push_back(&spec);
    if (editable.empty()) return;
    const ControlSpec& spec = *editable[static_cast<std::size_t>(pick(0, static_cast<int>(editable.size()) - 1))];
    ControlValue& value = values[spec.name];
    switch (spec.kind) {
      case ControlKind::text:
        value.text = spec.name == "name" ? "edited" : std::to_string(pick(0, 127));
        break;
      case ControlKind::check:
        value.number = !value.number;
        break;
      case ControlKind::choice: {
        // A choice without a list of its own falls back to the unused entry's list. An empty list
        // leaves the text as it was, though the control is still marked as changed below.
        const ChoiceList& list = choices[spec.list == ChoiceListId::none ? ChoiceListId::unused : spec.list];
        if (!list.empty()) value.text = list[static_cast<std::size_t>(pick(0, static_cast<int>(list.size()) - 1))];
        break;
      }
      case ControlKind::radio: {
        const int entries = spec.list != ChoiceListId::none ? static_cast<int>(choices[spec.list].size())
                                                            : static_cast<int>(spec.entries.size());
        // The upper end is inclusive, hence the minus one, and a group without entries still gives
        // the valid range 0 to 0.
        value.number = pick(0, std::max(0, entries - 1));
        break;
      }
      default: {
        // Spins may reach as far as an int: a step near the value is enough.
        const long lo = std::max<long>(spec.min, long{value.number} - 100);
        const long hi = std::min<long>(spec.max, long{value.number} + 100);
        value.number = lo <= hi ? pick(static_cast<int>(lo), static_cast<int>(hi)) : spec.min;
        break;
      }
    }
    values.markChanged(spec.name);
    if (spec.kind == ControlKind::check && page.onCheck) page.onCheck(context, values);
  }

  // Opened, changed and confirmed as the panel does it: the fill and the
  // save under the engine lock, the undo step inside it, the live values
  // heard once it is let go.
  void editAndConfirm(const TreePage& item) {
    // The context is a member because change() passes it to the page's onCheck too.
    context = {item.record, item.index, item.documentKind, &choices};
    refillTrackChoices(choices);
    lockEngine();
    const PageDescription page = describePage(item.type, context);
    PageValues values = fillPageValues(page, context);
    // The lock is let go between filling and saving, so the engine plays on while the page is
    // open, and the save meets records that may have moved on since the fill.
    unlockEngine(false, false);
    if (!page.save) return;
    change(page, values);
    lockEngine();
    SaveEffects effects;
    const bool saved = page.save(context, values, effects);
    // After a save the page is filled again from the record, so the live calls below hear what was
    // stored and not what was typed.
    PageValues shown = saved ? fillPageValues(page, context) : values;
    if (saved) shell().recordUndoStep(item.documentKind);
    unlockEngine(false, false);
    drainGuiMessages();
    if (!saved || !page.onSlide) return;
    context.shown = &shown;
    for (const ControlSpec& spec : page.controls)
      if (spec.live) page.onSlide(context, spec.name, shown.at(spec.name).number);
    // shown is local to this call while the context lives on in the fixture, so the pointer is
    // cleared before it dangles.
    context.shown = nullptr;
  }

  // The keyboard's bytes go through the backend's own thread and the
  // engine thread plays them, while the pages are confirmed here.
  void play() {
    setUp(GetParam());
    audioAvailable = {};  // the recording stand-in of the audio ports takes one thread only
    // The solution is walked after the setup and before the engine thread starts, so the walk
    // needs no lock.
    const std::vector<TreePage> pages = TreePages(*currentSolution).pages;
    ASSERT_TRUE(events.run());
    std::vector<int> held;
    for (int gesture = 0; gesture < 1500; ++gesture) {
      // Out of 100 rolls, 40 press a key, 40 release one, 12 step the rig and 8 edit a page, which
      // makes about 120 edits in 1500 gestures.
      const int roll = pick(0, 99);
      if (roll < 40) {
        const int key = chance(30) ? kTriggerKeys[pick(0, std::size(kTriggerKeys) - 1)] : pick(58, 72);
        // The velocity starts at 1 because a MIDI note-on with velocity 0 means a release.
        loopback->inject(keyboard, {0x90, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(pick(1, 127))});
        // A key may be pressed again while it is held. It is then listed twice and gets one
        // release for each press.
        held.push_back(key);
      } else if (roll < 80) {
        if (held.empty()) continue;
        const auto i = static_cast<std::size_t>(pick(0, static_cast<int>(held.size()) - 1));
        loopback->inject(keyboard, {0x80, static_cast<std::uint8_t>(held[i]), 64});
        held.erase(held.begin() + static_cast<long>(i));
      } else if (roll < 92) {
        step(static_cast<std::uint32_t>(pick(0, 100)));
      } else {
        editAndConfirm(pages[static_cast<std::size_t>(pick(0, static_cast<int>(pages.size()) - 1))]);
      }
    }
    for (int key : held) loopback->inject(keyboard, {0x80, static_cast<std::uint8_t>(key), 64});
    // The order matters: the backend's thread first hands over the last releases, then the engine
    // thread empties the ring, and only then is it stopped. Stopping sooner could leave a release
    // unplayed and a note sounding.
    ASSERT_TRUE(loopback->waitUntilDelivered());
    while (midiInRing.pendingEntries() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    events.stop();
    drainGuiMessages();
  }

  PanelChoices choices;
  PageContext context;
  // Declared before the engine thread's object, so it is destroyed after it and the shell stays
  // installed until that object is gone.
  UndoStepShell shellDouble;
  tavuThread events;
  LogCapture log;  // what the pages' saves report
};

TEST_P(PageEditsWhilePlaying, NothingSoundsOnceEveryKeyIsReleased) {
  SCOPED_TRACE(testing::Message() << "seed " << GetParam());
  // A failed ASSERT inside play() ends only play(), so the steps below run even then.
  play();
  releaseWhatTheScoreHolds();
  stopWhatChordsHold();
  // Comparing with an empty list makes a failure print the entries themselves and not just their
  // number.
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  EXPECT_EQ(malformed(), std::vector<std::string>{});
}

// Each seed is a test of its own, and the trace above names it so that a failing run can be
// repeated.
INSTANTIATE_TEST_SUITE_P(Seeds, PageEditsWhilePlaying, testing::ValuesIn(propertySeeds(1, 8)));

}  // namespace

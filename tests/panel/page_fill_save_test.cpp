// The pages' fills and saves without a display: every page leaves its
// record as it was when nothing is changed, the shared controls convert as
// the pages show them, and values a document may hold that the controls
// cannot show survive a save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/interpreter/note_names.h"
#include "engine/records/document_kind.h"
#include "engine/records/partition.h"
#include "engine/records/selecteur.h"
#include "engine/records/translateur.h"
#include "engine/records/tuning.h"
#include "panel/page_registry.h"
#include "panel/shared_controls.h"
#include "tests/support/log_capture.h"
#include "tests/support/solution_fixture.h"

namespace {
// The fixture adds the panel's choice lists to what SolutionTest sets up. Tests hand their own
// records to a page, so most of them need no display and no place in the solution's documents.
class PageFillSave : public SolutionTest {
 protected:
  PageFillSave() {
    choices = makePanelChoices();
    // The lists are made first and the track list is refilled into them. Tests compare a track
    // control's text with entries of this same list, so both steps must be done before a page is
    // described.
    refillTrackChoices(choices);
  }
  // The context holds the address of the fixture's lists, not a copy. A page opened with it must
  // not outlive the fixture, and a change to the lists is seen by contexts made earlier.
  PageContext context(void* record, int documentKind = userDocument) { return {record, 0, documentKind, &choices}; }
  // A fill then a save with nothing changed, as OK right after opening.
  SaveEffects fillAndSave(PanelPageType type, void* record, int documentKind = userDocument) {
    // The order matters: the description depends on the context, the values are filled from that
    // description, and the save gets the same context and values back. Nothing is marked as
    // changed in between, which is what makes this an untouched page.
    const PageContext page = context(record, documentKind);
    const PageDescription description = describePage(type, page);
    PageValues values = fillPageValues(description, page);
    SaveEffects effects;
    EXPECT_TRUE(description.save(page, values, effects));
    return effects;
  }
  PanelChoices choices;
};

// Each pair is written with the effective value first and the own value second. The effective
// values are fixed and all different (3, 80, 10, 20, 5), so a save that stored an inherited value,
// or took it from the wrong pair, shows up at once. An own value of -1 means the pair inherits.
ItemParams params(int chan, int vol, int delay, int randomVol, int track) {
  ItemParams block;
  block.chan = {3, chan};
  block.vol = {80, vol};
  block.randomdelay = {10, delay};
  block.randomvol = {20, randomVol};
  block.track = {5, track};
  return block;
}

// Records are compared as text, so one comparison covers every field listed here and a failure
// prints both states. A pair reads own/effective: params(9, -1, 30, -1, -1) begins "9/3 -1/80
// 30/10". A field left out of a dump is not checked by the tests that use it.
std::string dump(const ItemParams& block) {
  std::string out;
  for (const ParamPair* pair : {&block.chan, &block.vol, &block.randomdelay, &block.randomvol, &block.track})
    out += std::to_string(pair->own) + "/" + std::to_string(pair->effective) + " ";
  return out;
}
std::string dump(const NoteRecord& note) {
  return dump(note.params) + "pitch " + std::to_string(note.pitch) + " start " + std::to_string(note.start) + " end " +
         std::to_string(note.end) + " curve " + std::to_string(note.velocitycurve) + " sign " +
         std::to_string(note.signe) + " colour " + std::to_string(note.colour);
}
}  // namespace

// Every page, opened and confirmed at once, leaves its record as it was:
// values at the controls' limits, sentinels, and values a document may hold
// that no control can show.
TEST_F(PageFillSave, ConfirmingAnUnchangedPageChangesNothing) {
  // Two curves for the notes' velocity choice.
  user().curves.insert(nullptr, -1)->name = "soft";
  // The second curve is left without a name. With two curves, index 1 is the last one a note can
  // refer to, so the table's 9 lies past the list.
  user().curves.insert(nullptr, -1);
  // The record passes through the table as void*, so one table can hold many kinds. The page, the
  // factory and the dump of a row must agree on the real type, and so must the delete at the end
  // of the loop.
  struct Case {
    const char* name;
    PanelPageType page;
    std::function<void*()> make;
    std::function<std::string(void*)> dump;
  };
  auto chord = [](int role, ItemParams block, int mode, int action) {
    // The inner lambda captures by copy because it runs later, when the loop reaches the row. By
    // then the outer call's parameters are gone, and references to them would dangle.
    return [=]() -> void* {
      auto* record = new ChordRecord;
      record->name = "C maj";
      record->ownerCode = role;
      record->params = block;
      // Mode and action are stored unchecked, so the table can give values that are in no list,
      // such as 7 and -3.
      record->modeselecteur = mode;
      record->actionselecteur = action;
      return record;
    };
  };
  auto dumpChord = [](void* record) {
    const auto& c = *static_cast<ChordRecord*>(record);
    return c.name + dump(c.params) + std::to_string(c.modeselecteur) + "," + std::to_string(c.actionselecteur);
  };
  auto selecteur = [](int pitch, int sign, int colour, int actif, int thru) {
    return [=]() -> void* {
      auto* record = new Selecteur;
      record->name = "trigger";
      // One number covers every kind of trigger: notes up to 127, pedals from 129 to 134,
      // programmes from 135 to 262, and -1 for no note. The table's 129 + 5 is therefore 134, the
      // last pedal, and 135 + 127 is 262, the last programme.
      record->note.pitch = pitch;
      record->note.signe = sign;
      record->note.colour = colour;
      record->actif = actif;
      record->midithru = thru;
      // The selecteur's pairs mix own values (9 and 40) with inherited ones, so both ways of
      // showing a pair are covered in each selecteur row.
      record->params = params(9, -1, -1, 40, -1);
      return record;
    };
  };
  auto dumpSelecteur = [](void* record) {
    const auto& s = *static_cast<Selecteur*>(record);
    return s.name + dump(s.params) + dump(s.note) + std::to_string(s.actif) + std::to_string(s.midithru);
  };
  auto note = [](int pitch, int start, int end, int curve, int sign, int colour, bool inSelecteur) {
    return [=]() -> void* {
      auto* record = new NoteRecord;
      record->pitch = pitch;
      record->start = start;
      record->end = end;
      record->velocitycurve = curve;
      record->signe = sign;
      record->colour = colour;
      // For a note that belongs to a selecteur, the page must leave start and end alone. The row
      // with -1 and 5000 relies on this: both are outside what the timing controls show, yet both
      // must come back unchanged.
      record->inSelecteur = inSelecteur;
      record->params = params(-1, 100, -1, -1, 2);
      return record;
    };
  };
  auto dumpNote = [](void* record) { return dump(*static_cast<NoteRecord*>(record)); };
  auto sequence = [](int global, int raz, int defaut) {
    return [=]() -> void* {
      auto* record = new SequenceRecord;
      record->name = "intro";
      // A global of -1 means the sequence counts by itself, and 0 or more names a shared counter.
      // The table has one row of each.
      record->global = global;
      record->raz = raz;
      record->defaut = defaut;
      record->params = params(0, 1, 0, 0, 0);
      return record;
    };
  };
  auto dumpSequence = [](void* record) {
    const auto& s = *static_cast<SequenceRecord*>(record);
    return s.name + dump(s.params) + std::to_string(s.global) + std::to_string(s.raz) + std::to_string(s.defaut);
  };
  // Cells and styles have the same members here, so one generic lambda fills either. Unlike the
  // other helpers it works on a record at once instead of returning a factory, so the table wraps
  // the call in a lambda. That way the record is made only when its row runs.
  auto switched = [](auto* record, int raz, int defaut) {
    record->name = "verse";
    record->raz = raz;
    record->defaut = defaut;
    record->params = params(15, 127, 960, 100, 15);
    // The cast fixes the return type as void*, which the table's make function must give whichever
    // record was passed in.
    return static_cast<void*>(record);
  };
  auto dumpCell = [](void* record) {
    const auto& c = *static_cast<CellRecord*>(record);
    return c.name + dump(c.params) + std::to_string(c.raz) + std::to_string(c.defaut);
  };
  auto dumpStyle = [](void* record) {
    const auto& c = *static_cast<StyleRecord*>(record);
    return c.name + dump(c.params) + std::to_string(c.raz) + std::to_string(c.defaut);
  };
  // Imports write what the files hold, beyond what the spins reach.
  auto tuning = [](int numerator, int denominator, int x, int volume, int fastest, int slowest) {
    return [=]() -> void* {
      auto* record = new Tuning;
      record->tempo.actif = 1;
      record->tempo.numerateur[0] = numerator;
      // The sum equals the first numerator because that is the only one this factory sets. A time
      // signature added with several numerators would need its sum set to match.
      record->tempo.numeratorSum = numerator;
      record->tempo.denominateur = denominator;
      record->tempo.min = fastest;
      record->tempo.max = slowest;
      // One argument fills both keyboard coordinates, and another fills both volumes, so the two
      // fields of each pair are tested at the same value.
      record->keyboardX = x;
      record->keyboardY = x;
      record->volumetrack = volume;
      record->playbackVolume = volume;
      return static_cast<void*>(record);
    };
  };
  auto dumpTuning = [](void* record) {
    const auto& t = *static_cast<Tuning*>(record);
    const TempoRecord& p = t.tempo;
    std::string out = std::to_string(p.denominateur) + " " + std::to_string(p.numeratorSum) + " ";
    // Each numerator is printed apart from the sum. If a save split 17 into 16 and 1, the sum
    // would still be 17, but this list would differ and the row would fail.
    for (int n : p.numerateur) out += std::to_string(n) + "+";
    for (int n : {p.min, p.max, t.keyboardX, t.keyboardY, t.volumetrack, t.playbackVolume})
      out += " " + std::to_string(n);
    return out;
  };
  auto event = [](int measure, int beat, int beats) {
    return [=]() -> void* {
      auto* record = new ScoreEvent;
      record->name = "la";
      // The start is set to 1000 and dumped as well. An event placed anew loses its start and gets
      // -1, so this shows that an untouched page did not move the event, besides keeping its
      // position fields.
      record->start = 1000;
      record->nrSysteme = -1;
      // Measures and beats are stored from 0 and shown from 1, so the row for measure 600 stores
      // 599.
      record->nrMesure = measure;
      record->nrUnite = beat;
      record->nbUnite = beats;
      return static_cast<void*>(record);
    };
  };
  auto dumpEvent = [](void* record) {
    const auto& e = *static_cast<ScoreEvent*>(record);
    return e.name + " " + std::to_string(e.start) + " " + std::to_string(e.nrMesure) + " " + std::to_string(e.nrUnite) +
           " " + std::to_string(e.nbUnite);
  };
  // A row names the page, a factory for the record and the dump to compare. Chord rows differ by
  // role because the role decides which controls the page has: role 2 has both mode and action, so
  // stray values there meet real controls, while role 4 has a mode but no action.
  const Case cases[] = {
      {"a programme set named with %", pageNameOnly,
       [] {
         auto* set = new ProgrammeSet;
         // The percent signs catch a name that is treated as a format string on its way into a
         // control or back out of it. Such a name would come back altered.
         set->name = "50% %s %d";
         return static_cast<void*>(set);
       },
       [](void* record) { return static_cast<ProgrammeSet*>(record)->name; }},
      {"a played chord inheriting everything", pageChord, chord(0, params(-1, -1, -1, -1, -1), 0, 3), dumpChord},
      {"a played chord at the upper limits", pageChord, chord(0, params(15, 127, 960, 100, 15), 0, 3), dumpChord},
      {"a played chord at the lower limits", pageChord, chord(0, params(0, 1, 0, 0, 0), 0, 3), dumpChord},
      {"a sequence selector's chord", pageChord, chord(2, params(4, -1, -1, -1, -1), 2, 4), dumpChord},
      {"stray mode and action", pageChord, chord(2, params(-1, -1, -1, -1, -1), 7, -3), dumpChord},
      {"a style selector's chord, stray mode", pageChord, chord(4, params(-1, 64, 5, 6, 20), -1, 9), dumpChord},
      {"a local sequence", pageSequence, sequence(-1, 1, 0), dumpSequence},
      {"a shared sequence counter", pageSequence, sequence(32, 0, 1), dumpSequence},
      {"a mapping", pageTranslator,
       [] {
         auto* record = new MappingRecord;
         record->name = "bass";
         record->params = params(-1, 30, -1, 0, 3);
         return static_cast<void*>(record);
       },
       [](void* record) {
         const auto& m = *static_cast<MappingRecord*>(record);
         return m.name + dump(m.params);
       }},
      {"a cell", pageCell, [&] { return switched(new CellRecord, 0, 1); }, dumpCell},
      {"a style", pageStyle, [&] { return switched(new StyleRecord, 1, 1); }, dumpStyle},
      {"a selecteur without a note of its own", pageSelector, selecteur(-1, -1, 0, 1, 0), dumpSelecteur},
      {"a selecteur's note with a sign", pageSelector, selecteur(60, 7, 4, 0, 1), dumpSelecteur},
      {"the last pedal, stray sign and colour", pageSelector, selecteur(129 + 5, 12, 9, 1, 1), dumpSelecteur},
      {"the last programme", pageSelector, selecteur(135 + 127, 0, 1, 1, 0), dumpSelecteur},
      {"a tied note, no curve", pageChordNote, note(0, 0, -1, -1, -1, 0, false), dumpNote},
      {"a note at the limits", pageChordNote, note(127, 2000, 2000, 1, 0, 3, false), dumpNote},
      {"a curve past the list", pageChordNote, note(64, 480, 0, 9, 5, 2, false), dumpNote},
      {"a selecteur's note keeps its timing", pageChordNote, note(62, -1, 5000, 7, -1, 0, true), dumpNote},
      {"a tuning in 1/8", pageMusicalParameters, tuning(1, 8, 0, -1, -1, -1), dumpTuning},
      {"a tuning in 2/1", pageMusicalParameters, tuning(2, 1, 0, -1, -1, -1), dumpTuning},
      {"a tuning in 3/32", pageMusicalParameters, tuning(3, 32, 0, -1, -1, -1), dumpTuning},
      {"a tuning in 7/64", pageMusicalParameters, tuning(7, 64, 0, -1, -1, -1), dumpTuning},
      {"a tuning in 17/4", pageMusicalParameters, tuning(17, 4, 0, -1, -1, -1), dumpTuning},
      {"a tuning past its fields", pageMusicalParameters, tuning(4, 4, 90, 200, 200, 400), dumpTuning},
      {"a tuning with half a range", pageMusicalParameters, tuning(4, 4, 0, 64, -1, 600), dumpTuning},
      {"an event at measure 600", pageEvent, event(599, 0, 1), dumpEvent},
      {"an event past the beat spins", pageEvent, event(0, 12000, 20000), dumpEvent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* record = c.make();
    // The dump must be taken before the page is opened, so that a fill which wrote to the record
    // would be caught as well as a save.
    const std::string before = c.dump(record);
    fillAndSave(c.page, record);
    // This check does not stop the test on failure, so the record is still freed below and the
    // remaining rows still run.
    EXPECT_EQ(c.dump(record), before);
    // Each record kind is freed as itself.
    switch (c.page) {
      // Deleting through void* is undefined, so the page type selects the real type again. The
      // page named in a row must therefore be the one that goes with the record its factory made.
      case pageNameOnly:
        delete static_cast<ProgrammeSet*>(record);
        break;
      case pageChord:
        delete static_cast<ChordRecord*>(record);
        break;
      case pageSequence:
        delete static_cast<SequenceRecord*>(record);
        break;
      case pageTranslator:
        delete static_cast<MappingRecord*>(record);
        break;
      case pageCell:
        delete static_cast<CellRecord*>(record);
        break;
      case pageStyle:
        delete static_cast<StyleRecord*>(record);
        break;
      case pageSelector:
        delete static_cast<Selecteur*>(record);
        break;
      case pageMusicalParameters:
        delete static_cast<Tuning*>(record);
        break;
      case pageEvent:
        delete static_cast<ScoreEvent*>(record);
        break;
      // In this table the only page that gets here is the one for notes. A row for another page
      // needs its own case above, or its record would be deleted as a NoteRecord, which is
      // undefined behaviour.
      default:
        delete static_cast<NoteRecord*>(record);
        break;
    }
  }
}

namespace {
// A page opened on a record, with what its controls show.
struct OpenPage {
  // Members are initialised in the order they are declared, whatever the initialiser list says.
  // The page is described from the context, and the values are filled from both, so these three
  // lines must keep their order.
  PageContext context;
  PageDescription page;
  PageValues values;
  OpenPage(PanelChoices& choices, PanelPageType type, void* record, int documentKind = userDocument)
      : context{record, 0, documentKind, &choices},
        page(describePage(type, context)),
        values(fillPageValues(page, context)) {}
  // The user sets a box, and the page follows it.
  void tick(const std::string& name, bool ticked) {
    // The box's new state is stored and marked before onCheck runs, because the page works out
    // from it which controls to enable and what they show. Called first, onCheck would still see
    // the old state.
    values[name].number = ticked;
    values.markChanged(name);
    page.onCheck(context, values);
  }
  // Typing does not call onCheck, as only the boxes make the page adjust other controls. The
  // control's enabled state is not checked either, so a test can write into a closed field and see
  // what the save makes of it.
  void type(const std::string& name, int number) {
    values[name].number = number;
    values.markChanged(name);
  }
  // This serves both lists and plain text fields, since both keep their value as text. The text
  // does not have to be one of the list's entries.
  void choose(const std::string& name, const std::string& text) {
    values[name].text = text;
    values.markChanged(name);
  }
  void save() {
    // Each save starts with fresh effects, but the values are not filled again. A second save in
    // the same test carries on from what the page shows, including earlier edits.
    SaveEffects effects;
    EXPECT_TRUE(page.save(context, values, effects));
  }
  // A null result means the page has no such control, which is not the same as having it hidden.
  // The pointer refers into this page's own list, so it must not be kept after the OpenPage is
  // gone.
  const ControlSpec* spec(const std::string& name) const {
    for (const ControlSpec& control : page.controls)
      if (control.name == name) return &control;
    return nullptr;
  }
};
}  // namespace

TEST_F(PageFillSave, TheDefaultsGroupShowsOwnOrInheritedValues) {
  MappingRecord mapping;
  mapping.params = params(9, -1, 30, -1, -1);  // effective velocity 80
  OpenPage open(choices, pageTranslator, &mapping);
  // A ticked box means the pair inherits: its own value is -1 and its control is closed.
  EXPECT_TRUE(open.values.ticked("cxDefaultVol"));
  EXPECT_FALSE(open.values.at("cbDefaultVol").enabled);
  EXPECT_EQ(open.values.at("cbDefaultVol").number, 80) << "the inherited value";
  EXPECT_EQ(open.values.at("defaultOut").number, 10) << "channels show from 1";
  // The track number is used directly as an index into the list. The inherited track is 5, so
  // entry 5 is expected, with no shift from 1 as there is for channels.
  EXPECT_EQ(open.values.at("cbDefaultPiste").text, choices[ChoiceListId::track][5]);

  // An open value keeps what was typed when another box changes.
  open.type("cbRandomDelay", 50);
  // Opening the volume runs the page's update while an edit to the delay is still unsaved. The
  // next checks make sure that the update touches neither that edit nor the volume already shown.
  open.tick("cxDefaultVol", false);
  EXPECT_TRUE(open.values.at("cbDefaultVol").enabled);
  EXPECT_EQ(open.values.at("cbDefaultVol").number, 80);
  EXPECT_EQ(open.values.at("cbRandomDelay").number, 50);
  // A channel typed as 10 is stored as 9, the reverse of the shift made when the page was filled.
  open.type("defaultOut", 10);
  open.save();
  EXPECT_EQ(mapping.params.vol.own, 80);
  EXPECT_EQ(mapping.params.chan.own, 9);
  EXPECT_EQ(mapping.params.randomdelay.own, 50);
  EXPECT_EQ(mapping.params.vol.effective, 80) << "effective values are the compiler's";

  open.tick("cxDefaultVol", true);
  EXPECT_FALSE(open.values.at("cbDefaultVol").enabled);
  // Track 7 is chosen while the pair is still closed. Opening the box drops that choice and shows
  // the inherited track 5 again, so 7 has to be chosen once more before it can be saved.
  open.choose("cbDefaultPiste", choices[ChoiceListId::track][7]);
  open.tick("cxDefaultPiste", false);
  EXPECT_EQ(open.values.at("cbDefaultPiste").text, choices[ChoiceListId::track][5])
      << "a box opened on a closed value shows the inherited one";
  open.choose("cbDefaultPiste", choices[ChoiceListId::track][7]);
  open.save();
  // Ticking the box is enough to store -1, even though the volume control still holds a number.
  EXPECT_EQ(mapping.params.vol.own, -1);
  EXPECT_EQ(mapping.params.track.own, 7);
}

// A pair opened from its inherited value alone, nothing else touched,
// stores the value it shows: the one it inherited.
TEST_F(PageFillSave, UntickingAnInheritingPairAloneStoresTheValueItShows) {
  ChordRecord chord;
  SequenceRecord sequence;
  MappingRecord mapping;
  CellRecord cell;
  StyleRecord style;
  struct Page {
    PanelPageType type;
    void* record;
    // The pointer to the block lets the loop reset and compare the parameters without knowing the
    // record's type. It points into the records declared above, which have to outlive the array.
    ItemParams* params;
  } pages[] = {{pageChord, &chord, &chord.params},
               {pageSequence, &sequence, &sequence.params},
               {pageTranslator, &mapping, &mapping.params},
               {pageCell, &cell, &cell.params},
               {pageStyle, &style, &style.params}};
  struct Pair {
    const char* box;
    // A pointer to member names one pair within any block, so the five boxes can be tried on the
    // five pages without a branch for each.
    ParamPair ItemParams::*field;
  } pairs[] = {{"cxDefaultPiste", &ItemParams::track},
               {"cxDefaultVol", &ItemParams::vol},
               {kChannelBox, &ItemParams::chan},
               {"cxRandomDelay", &ItemParams::randomdelay},
               {"cxRandomVol", &ItemParams::randomvol}};
  for (const Page& page : pages) {
    for (const Pair& pair : pairs) {
      SCOPED_TRACE(testing::Message() << page.type << " " << pair.box);
      *page.params = params(-1, -1, -1, -1, -1);
      // The block is reset just before the page is opened, because the previous round stored a
      // value in one pair. Without the reset, that pair would no longer inherit.
      OpenPage open(choices, page.type, page.record);
      open.tick(pair.box, false);
      open.save();
      // The expected block differs from the reset one in a single pair. For the volume box the
      // dump reads "-1/3 80/80 -1/10 -1/20 -1/5", so a save that also stored a neighbour's
      // inherited value fails.
      const ItemParams expected = [&] {
        ItemParams block = params(-1, -1, -1, -1, -1);
        (block.*pair.field).own = (block.*pair.field).effective;
        return block;
      }();
      EXPECT_EQ(dump(*page.params), dump(expected));
    }
  }
}

TEST_F(PageFillSave, APitchFieldReadsNotesProgrammesAndPedals) {
  struct Case {
    // This is the number the user gives the first programme. It is taken off before 135 is added:
    // "128" counted from 1 gives 135 + 128 - 1 = 262, and "0" counted from 0 gives 135. Text that
    // is not a number, such as "x", falls back to the first programme, and a pedal out of range
    // falls back to the first pedal, 129.
    int offsetProg;
    const char* kind;
    const char* text;
    int code;
  } cases[] = {
      {1, "Program", "1", 135},
      {0, "Program", "0", 135},
      {0, "Program", "128", 135},
      {1, "Program", "128", 262},
      {1, "Program", "x", 135},
      {0, "Pedale", "3", 132},
      {0, "Pedale", "7", 129},
      // Pedals are 0 to 5: a 6 would be programme 0.
      {0, "Pedale", "6", 129},
      {0, "Pedale", "5", 134},
      {0, "Note", "60", 60},
  };
  // One selecteur goes through the whole list, so each page opens on the code the previous case
  // saved. The fill thus also meets pedals and programmes, and the kind chosen must replace the
  // one shown.
  Selecteur selecteur;
  selecteur.note.pitch = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.text << " offset " << c.offsetProg);
    // The setting is changed before the page opens because the fill already uses it to show a
    // stored programme.
    user().offsetprog = c.offsetProg;
    OpenPage open(choices, pageSelector, &selecteur);
    open.choose("cbtypenote", c.kind);
    open.choose("txtpitch", c.text);
    open.save();
    EXPECT_EQ(selecteur.note.pitch, c.code);
  }
  // And back: programme 0 shows from 1 when the user counts so.
  for (int offset : {0, 1}) {
    user().offsetprog = offset;
    selecteur.note.pitch = 135;
    OpenPage open(choices, pageSelector, &selecteur);
    EXPECT_EQ(open.values.at("cbtypenote").text, "Program");
    EXPECT_EQ(open.values.at("txtpitch").text, offset ? "1" : "0");
  }
  // The capture must exist before the save so that it sees the message. A kind the page does not
  // know does not refuse the save: it logs the error once and leaves the selecteur without a note,
  // whatever the text field holds.
  LogCapture log;
  OpenPage open(choices, pageSelector, &selecteur);
  open.choose("cbtypenote", "Accord");
  open.save();
  EXPECT_EQ(selecteur.note.pitch, -1);
  EXPECT_EQ(log.count(wxLOG_Error, "Error value type note in savePitch"), 1);
}

TEST_F(PageFillSave, ATriggerNoteShowsTheTranspositionOnlyWhenTriggersFollowIt) {
  user().transpose = 2;
  Selecteur selecteur;
  selecteur.note.pitch = 60;
  // The expected text is built with the user's own naming style and programme offset, so the test
  // depends on the transposition and not on how notes happen to be named.
  const int style = user().nomnote;
  for (int follows : {0, 1}) {
    user().transposeselecteur = follows;
    OpenPage open(choices, pageSelector, &selecteur);
    EXPECT_EQ(open.values.at("txtpitch").text, formatNote(60, style, follows ? 2 : 0, user().offsetprog, true, true));
    // A note of a selecteur's chord is pressed as a trigger is; a played
    // note always sounds transposed.
    for (bool inSelecteur : {false, true}) {
      NoteRecord note;
      note.pitch = 60;
      note.inSelecteur = inSelecteur;
      OpenPage chordNote(choices, pageChordNote, &note);
      // The condition is read as (follows or not inSelecteur), then 2 or 0. Of the four
      // combinations only one gives 0: triggers do not follow the transposition and the note
      // belongs to a selecteur.
      EXPECT_EQ(chordNote.values.at("txtpitch").text,
                formatNote(60, style, follows || !inSelecteur ? 2 : 0, user().offsetprog, true, true))
          << inSelecteur;
    }
  }
}

TEST_F(PageFillSave, AStoredChoiceTheListCannotShowIsKeptUntilAnotherIsChosen) {
  ChordRecord chord;
  // Role 2 is needed because a chord of role 0 has no mode control, and there would be no shown
  // entry to compare.
  chord.ownerCode = 2;
  chord.modeselecteur = 7;
  OpenPage open(choices, pageChord, &chord);
  // The list shows its first entry for the stored 7. Writing back what is shown would turn 7 into
  // 0, so the save has to tell an untouched control from one the user has set.
  EXPECT_EQ(open.values.at("cbmodeSelecteur").text, choices[ChoiceListId::chordMatch][0]);
  open.save();
  EXPECT_EQ(chord.modeselecteur, 7);
  open.choose("cbmodeSelecteur", choices[ChoiceListId::chordMatch][1]);
  open.save();
  EXPECT_EQ(chord.modeselecteur, 1);

  // A sign newly ticked takes the sign shown.
  Selecteur selecteur;
  // A sign of -1 means none, and the list is closed. Ticking the box alone stores 0, the first
  // sign, with nothing chosen in the list. Clearing it stores -1 again.
  selecteur.note.signe = -1;
  OpenPage mark(choices, pageSelector, &selecteur);
  EXPECT_FALSE(mark.values.at("cbsigne").enabled);
  mark.tick("cxsigne", true);
  EXPECT_TRUE(mark.values.at("cbsigne").enabled);
  mark.save();
  EXPECT_EQ(selecteur.note.signe, 0);
  mark.tick("cxsigne", false);
  mark.save();
  EXPECT_EQ(selecteur.note.signe, -1);
}

TEST_F(PageFillSave, ANoteChoosesAmongTheCurvesOfItsOwnDocument) {
  // Each document gets different curves, so a page that read the wrong document's list would show
  // the wrong entries. The score's curve has no name and is expected under a made-up one with its
  // index, "curseurs (0)".
  translator().curves.insert(nullptr, -1)->name = "translated";
  score().curves.insert(nullptr, -1);
  user().curves.insert(nullptr, -1)->name = "soft";
  user().curves.insert(nullptr, -1)->name = "soft";
  // This name is the same as the list's first entry, which stands for no curve, and makes the two
  // impossible to tell apart by text.
  user().curves.insert(nullptr, -1)->name = "(no)";
  struct Case {
    int document;
    std::vector<std::string> entries;
  } cases[] = {
      {translatorDocument, {"(no)", "translated"}},
      {scoreDocument, {"(no)", "curseurs (0)"}},
      {userDocument, {"(no)", "soft", "soft", "(no)"}},
  };
  NoteRecord note;
  // A copy taken before any page opens. A page that added its curves to the lists shared through
  // the context would make them differ from this copy.
  const PanelChoices shared = choices;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    OpenPage open(choices, pageChordNote, &note, c.document);
    EXPECT_EQ(open.values.at("cbnrFxV").items, c.entries);
    EXPECT_EQ(choices.lists, shared.lists) << "the panel's shared lists stay as they were";
  }
  // The same name twice saves the first; a curve named "(no)" saves none.
  OpenPage open(choices, pageChordNote, &note, userDocument);
  // The choice is looked up by its text, and the first match wins. "soft" is found at entry 1,
  // which is curve 0 because entry 0 means no curve. "(no)" is found at entry 0 and gives -1,
  // although the third curve has that name too.
  open.choose("cbnrFxV", "soft");
  open.save();
  EXPECT_EQ(note.velocitycurve, 0);
  open.choose("cbnrFxV", "(no)");
  open.save();
  EXPECT_EQ(note.velocitycurve, -1);
}

TEST_F(PageFillSave, ANotesTimingShowsWithinTheControlsRange) {
  struct Case {
    // The shown values are also the saved ones for these notes, so confirming the page brings the
    // timing into range: a start of -1 becomes 0, and 2500 and 3000 both become 2000.
    int start, end;
    int shownStart, shownEnd;
    bool tied;
  } cases[] = {{-1, 0, 0, 0, false}, {2500, 3000, 2000, 2000, false}, {480, -1, 480, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    NoteRecord note;
    note.start = c.start;
    note.end = c.end;
    OpenPage open(choices, pageChordNote, &note);
    EXPECT_EQ(open.values.at("cbstart").number, c.shownStart);
    EXPECT_EQ(open.values.at("cbend").number, c.shownEnd);
    EXPECT_EQ(open.values.ticked("cxend"), c.tied);
    EXPECT_EQ(open.values.at("cbend").enabled, !c.tied);
    open.save();
    EXPECT_EQ(note.start, c.shownStart);
    // A tied note shows a length of 0 in a closed control but keeps -1. The box decides, not the
    // number beside it.
    EXPECT_EQ(note.end, c.tied ? -1 : c.shownEnd);
  }
  // Untied, a length of 0 ends the note with its selecteur.
  NoteRecord tied;
  tied.end = -1;
  OpenPage open(choices, pageChordNote, &tied);
  open.tick("cxend", false);
  EXPECT_TRUE(open.values.at("cbend").enabled);
  open.save();
  EXPECT_EQ(tied.end, 0);
}

TEST_F(PageFillSave, AChordShowsWhatItsRoleUses) {
  struct Case {
    // The role decides whether a control exists, for mode and action, or is merely hidden, for the
    // parameter pairs other than the channel.
    int role;
    bool allPairs, mode, action;
  } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, true, true}, {4, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    ChordRecord chord;
    chord.ownerCode = c.role;
    OpenPage open(choices, pageChord, &chord);
    EXPECT_EQ(open.spec("cbmodeSelecteur") != nullptr, c.mode);
    EXPECT_EQ(open.spec("cbaction") != nullptr, c.action);
    EXPECT_FALSE(open.spec("defaultOut")->hidden);
    // Hidden controls must still be in the page's list. If they were left out, spec would return
    // null and reading hidden from it would crash the test.
    for (const char* name : {"cbDefaultVol", "cxRandomDelay", "cbDefaultPiste"})
      EXPECT_EQ(open.spec(name)->hidden, !c.allPairs) << name;
  }
}

TEST_F(PageFillSave, ASequenceCountsByItselfOrWithOthers) {
  SequenceRecord sequence;
  sequence.global = -1;
  OpenPage open(choices, pageSequence, &sequence);
  EXPECT_TRUE(open.values.ticked("cxaskNrChord"));
  EXPECT_FALSE(open.values.at("cbaskNrChord").enabled);
  // The stored -1 is not shown as a number: the closed control shows 0, and the ticked box carries
  // the meaning. The number is saved without a shift, so 5 is stored as 5.
  EXPECT_EQ(open.values.at("cbaskNrChord").number, 0);
  open.tick("cxaskNrChord", false);
  EXPECT_TRUE(open.values.at("cbaskNrChord").enabled);
  open.type("cbaskNrChord", 5);
  open.save();
  EXPECT_EQ(sequence.global, 5);
  // Ticking the box again stores -1 although 5 was typed and saved before.
  open.tick("cxaskNrChord", true);
  EXPECT_FALSE(open.values.at("cbaskNrChord").enabled);
  open.save();
  EXPECT_EQ(sequence.global, -1);
}

TEST_F(PageFillSave, ACellsAndAStylesSwitchesShowTheirOwnFields) {
  CellRecord cell;
  // The two switches get opposite values, and the style below gets them the other way round. A
  // page that swapped the fields, or showed one of them twice, fails on one of the two records.
  cell.raz = 0;
  cell.defaut = 1;
  OpenPage open(choices, pageCell, &cell);
  EXPECT_TRUE(open.values.ticked("cxdefaut"));
  EXPECT_FALSE(open.values.ticked("cxraz"));
  open.tick("cxraz", true);
  open.tick("cxdefaut", false);
  open.save();
  EXPECT_EQ(cell.raz, 1);
  EXPECT_EQ(cell.defaut, 0);
  StyleRecord style;
  style.raz = 1;
  style.defaut = 0;
  OpenPage styled(choices, pageStyle, &style);
  EXPECT_FALSE(styled.values.ticked("cxdefaut"));
  EXPECT_TRUE(styled.values.ticked("cxraz"));
}

TEST_F(PageFillSave, ASelecteurWithoutItsOwnNoteIgnoresThePitchField) {
  Selecteur selecteur;
  selecteur.note.pitch = -1;
  OpenPage open(choices, pageSelector, &selecteur);
  EXPECT_FALSE(open.values.ticked("cxpitch"));
  EXPECT_FALSE(open.values.at("txtpitch").enabled);
  EXPECT_FALSE(open.values.at("cbtypenote").enabled);
  EXPECT_EQ(open.values.at("txtpitch").text, "");
  // The text goes into a closed field. The first save ignores it, but the field keeps it, so once
  // the box is ticked the same 64 is stored. This differs from the parameter pairs, which return
  // to the inherited value when opened.
  open.choose("txtpitch", "64");
  open.save();
  EXPECT_EQ(selecteur.note.pitch, -1) << "whatever the field holds";
  open.tick("cxpitch", true);
  EXPECT_TRUE(open.values.at("txtpitch").enabled);
  open.save();
  EXPECT_EQ(selecteur.note.pitch, 64);
}

namespace {
// The degree names are saved whole or not at all: an empty name or fewer
// than two strong degrees leaves the translator as it was and says why.
TEST_F(PageFillSave, DegreeNamesAreSavedWholeOrRefused) {
  struct Case {
    const char* name;
    int emptied;              // a degree whose name is cleared, -1 none
    std::vector<int> strong;  // the degrees ticked strong
    const char* refusal;      // null: saved
  };
  const Case cases[] = {
      {"TwoStrong", -1, {0, 7}, nullptr},
      {"OneStrong", -1, {4}, "Il doit y avoir au moins deux tons forts dans la liste."},
      {"NoneStrong", -1, {}, "Il doit y avoir au moins deux tons forts dans la liste."},
      {"AnEmptyNameBelowTheOthers", 11, {0, 7}, "L nom d'un degre ne peut pas etre vide."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TavuTranslateur translator;
    // The copy is what a refused save is compared with. The translator belongs to this test and
    // not to the solution, so each case starts from default names.
    const TavuTranslateur before = translator;
    const PageContext page = context(&translator, translatorDocument);
    const PageDescription description = describePage(pageDegrees, page);
    PageValues values = fillPageValues(description, page);
    // These two checks read the defaults through the filled page, before the loop overwrites them.
    // They show that the fill really reached the controls that the test goes on to set.
    EXPECT_EQ(values["nomTon3"].text, "III-");
    EXPECT_EQ(values["tonFort2"].number, 1);
    for (int degree = 0; degree < 12; ++degree) {
      // The percent sign would spoil the name if it were used as a format. All twelve strong boxes
      // are cleared too, so that only the degrees listed in the case count.
      values["nomTon" + std::to_string(degree)].text = "d%" + std::to_string(degree) + " s";
      values["tonFort" + std::to_string(degree)].number = 0;
    }
    for (int degree : c.strong) values["tonFort" + std::to_string(degree)].number = 1;
    // The case clears the last name, degree 11. A save that wrote names while checking them would
    // already have changed degrees 0 to 10, and the comparison with the copy would show it.
    if (c.emptied >= 0) values["nomTon" + std::to_string(c.emptied)].text.clear();
    SaveEffects effects;
    const bool saved = description.save(page, values, effects);
    EXPECT_EQ(saved, c.refusal == nullptr);
    if (c.refusal) {
      EXPECT_EQ(effects.refusal, std::optional<std::string>(c.refusal));
      EXPECT_EQ(translator.degreeNames, before.degreeNames) << "nothing written";
      EXPECT_EQ(translator.forte, before.forte);
      continue;
    }
    EXPECT_EQ(translator.degreeNames[5], "d%5 s") << "stored as typed";
    // The expected strong degrees, 0 and 7, are written out here because one case alone gets this
    // far. Another case that saves with different degrees needs this check to use its own list.
    for (int degree = 0; degree < 12; ++degree)
      EXPECT_EQ(translator.forte[degree], degree == 0 || degree == 7 ? 1 : 0) << degree;
  }
}
}  // namespace

namespace {
std::vector<std::string> eventNames(const SystemRecord& system) {
  std::vector<std::string> names;
  for (const ScoreEvent* event : system.events) names.push_back(event->name);
  return names;
}

// A fine position shows as a count of the first unit of the list that
// divides it; one that none divides survives an unchanged save.
TEST_F(PageFillSave, AScoreEventShowsItsFinePositionsInTheFirstUnitThatDividesThem) {
  struct Case {
    // In 4/4 a quarter is 960 ticks and an eighth 480. An eighth does not divide 720, so the
    // dotted eighth is shown once. 1920 could be four eighths, but it is shown as two quarters
    // because the quarter comes earlier in the list. No unit divides 10, so the count shown is 0.
    int numerator, denominator, ticks, count;
    const char* unit;
  } cases[] = {
      {4, 4, 0, 0, "Croche"},
      {4, 4, 720, 1, "Croche pointee"},
      {4, 4, 240, 1, "Double Croche"},
      {4, 4, 80, 1, "Triple Croche Triolet"},
      {4, 4, 1920, 2, "Noire"},
      {4, 4, 10, 0, "Quadruple Croche triolet"},
      // A beat of a dotted quarter: 960 of its ticks are that quarter, an
      // eighth a third of it.
      {6, 8, 960, 1, "Noire pointee"},
      {6, 8, 320, 1, "Croche"},
      // A denominator the engine refuses leaves no beat length to divide by.
      {4, 128, 480, 1, "Croche"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator) + " " + std::to_string(c.ticks));
    ScoreEvent event;
    // Both fine positions get the same ticks, so each case checks the two pairs of controls with
    // one expected count and unit.
    event.nrTick = c.ticks;
    event.nbTick = c.ticks;
    event.start = 480;
    TempoRecord& tempo = event.chord.tuning.tempo;
    tempo.actif = 1;
    tempo.numerateur[0] = c.numerator;
    tempo.denominateur = c.denominator;
    // The measure is analysed after its numerator and denominator are set and before the page is
    // filled, as the fill needs the length of a beat to turn ticks into units.
    analyseMeasure(tempo);
    const PageContext page = context(&event, scoreDocument);
    const PageDescription description = describePage(pageEvent, page);
    PageValues values = fillPageValues(description, page);
    EXPECT_EQ(values["cbNbUnited"].number, c.count);
    EXPECT_EQ(values["cbUnited"].text, c.unit);
    EXPECT_EQ(values["cbNbUnitef"].number, c.count);
    EXPECT_EQ(values["cbUnitef"].text, c.unit);
    SaveEffects effects;
    ASSERT_TRUE(description.save(page, values, effects));
    // For 10 ticks the page shows a count of 0. Writing that back would lose the position, so the
    // ticks may change only when the user sets one of these controls.
    EXPECT_EQ(event.nrTick, c.ticks);
    EXPECT_EQ(event.nbTick, c.ticks);
    EXPECT_EQ(event.start, 480) << "nothing moved";
  }
}

// Only a change of the text or of the musical position places the event
// again: it loses its start and takes its place in time in its system.
TEST_F(PageFillSave, AnEventMovedOnThePageTakesItsPlaceInTime) {
  struct Case {
    const char* name;
    // The change works directly on the filled values. Only the fine start marks its control as
    // changed; for the text, beat and measure cases the save has to notice that the value differs
    // from the one in the event.
    std::function<void(PageValues&)> change;
    bool placedAgain;
    // The events a, b and c stand on beats 1, 2 and 3. Moving a to beat 4 or to measure 2 puts it
    // after c. A new text places it again too, but at the same position, so it stays first.
    std::vector<std::string> order;
  } cases[] = {
      {"grace note", [](PageValues& v) { v["cbAppogiature"].number = 1; }, false, {"a", "b", "c"}},
      {"defaults", [](PageValues& v) { v["cxDefaultVol"].number = 1; }, false, {"a", "b", "c"}},
      {"text", [](PageValues& v) { v["name"].text = "a2"; }, true, {"a2", "b", "c"}},
      {"beat", [](PageValues& v) { v["cbTempsd"].number = 4; }, true, {"b", "c", "a"}},
      {"measure", [](PageValues& v) { v["cbMesured"].number = 2; }, true, {"b", "c", "a"}},
      {"fine start",
       [](PageValues& v) {
         v["cbNbUnited"].number = 3;
         v["cbUnited"].text = "Noire";
         v.markChanged("cbNbUnited");
       },
       true,
       {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh score each case.
    TavuSolution* previous = currentSolution;
    cloneSolution();
    // The old solution is freed through the saved pointer, since currentSolution now refers to the
    // clone that the rest of the case uses.
    freeSolution(previous);
    // The engine lock is held while records are added, released before the page is opened, and
    // taken again around the save, which can move an event within its system.
    lockEngine();
    SystemRecord* system =
        insertSystemRecord(currentSolution->score->systems, currentSolution->score->order, nullptr, -1);
    for (int beat = 0; beat < 3; ++beat) {
      // The events are given in ticks: starts at 0, 960 and 1920, each 960 long, which is one
      // beat. Each chord gets a note of its own.
      ScoreEvent* event = insertScoreEvent(system->events, nullptr, -1, beat * 960, 960);
      event->name = std::string(1, static_cast<char>('a' + beat));
      event->chord.listenote.insert(nullptr, -1)->pitch = 60 + beat;
    }
    currentSolution->score->order.count = currentSolution->score->systems.count();
    // The playing order is rebuilt to run through all systems once, in their stored order, so that
    // it includes the new one.
    for (int i = 0; i < currentSolution->score->order.count; ++i) currentSolution->score->order.system[i] = i;
    unlockEngine(true, false);
    // The reference is still used after the save. The list holds pointers, so reordering it moves
    // the pointer and not the event itself.
    ScoreEvent& first = *system->events.at(0);
    // The cases count from the first beat. If the event did not start there, the orders expected
    // above would mean nothing, so the test stops here.
    ASSERT_EQ(first.nrUnite, 0);
    const PageContext page = context(&first, scoreDocument);
    const PageDescription description = describePage(pageEvent, page);
    PageValues values = fillPageValues(description, page);
    EXPECT_EQ(values["cbMesured"].number, 1);
    EXPECT_EQ(values["cbTempsd"].number, 1);
    EXPECT_EQ(values["cbTempsf"].number, 1);
    c.change(values);
    SaveEffects effects;
    lockEngine();
    ASSERT_TRUE(description.save(page, values, effects));
    unlockEngine(false, false);
    EXPECT_EQ(first.start == -1, c.placedAgain);
    EXPECT_EQ(eventNames(*system), c.order);
  }
}

// A text mended on an event an import placed beyond the spins leaves the
// event where it was; a spin the user sets places it anew.
TEST_F(PageFillSave, AnEventBeyondItsSpinsStaysInPlaceWhenOnlyItsTextChanges) {
  struct Case {
    const char* spin;
    // The pointer to member selects the one field that is out of reach, and the event's other
    // positions keep their defaults. Each spin is thus tested alone.
    int ScoreEvent::*field;
    int stored;
    int shift;  // what the spin shows more than the field
  } cases[] = {
      {"cbMesured", &ScoreEvent::nrMesure, 599, 1},
      {"cbTempsd", &ScoreEvent::nrUnite, 12000, 1},
      {"cbTempsf", &ScoreEvent::nbUnite, 20000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin);
    ScoreEvent event;
    // The event belongs to no system, so this test looks only at the fields and not at any
    // reordering.
    event.nrSysteme = -1;
    event.*c.field = c.stored;
    const PageContext page = context(&event, scoreDocument);
    const PageDescription description = describePage(pageEvent, page);
    PageValues values = fillPageValues(description, page);
    values["name"].text = "la";
    values.markChanged("name");
    SaveEffects effects;
    ASSERT_TRUE(description.save(page, values, effects));
    // The new text makes the save handle the event as edited, while the spin still shows a number
    // within its limits. The stored 599 must not be replaced by that number.
    EXPECT_EQ(event.*c.field, c.stored);
    EXPECT_EQ(event.name, "la");

    values[c.spin].number = 3;
    values.markChanged(c.spin);
    ASSERT_TRUE(description.save(page, values, effects));
    // The same page is saved a second time with the spin marked. A measure or beat of 3 is stored
    // as 2, while a length of 3 is stored as 3.
    EXPECT_EQ(event.*c.field, 3 - c.shift) << "set by the user";
  }
}

// The mode box shows the stored mode; the tonality field shows the tonic
// the key gives and saves the key that has the tonic typed.
TEST_F(PageFillSave, ASystemShowsItsModeAndTonalityAndSavesTheKeyOfTheTonic) {
  struct Case {
    const char* name;
    // The key counts sharps as positive and flats as negative: G has 1, D has 2, F has -1 and B
    // flat has -2. The tonic typed sets it alone, without regard to the mode, so D typed in minor
    // still saves 2.
    int mode, key, ton;
    const char* typed;  // null: the field left as shown
    int pickedMode;     // -1: the box left as shown
    int savedMode, savedKey;
  } cases[] = {
      {"G major left alone", 0, 1, -5, nullptr, -1, 0, 1},
      {"minor, D typed", 1, 0, 0, "Re", -1, 1, 2},
      {"F typed", 0, 0, 0, "Fa", -1, 0, -1},
      {"B flat typed", 0, 0, 0, "Sib", -1, 0, -2},
      {"a stored mode the box cannot show", 3, 0, 0, nullptr, -1, 3, 0},
      {"minor picked", 3, 0, 0, nullptr, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemRecord system;
    system.mode = c.mode;
    system.key = c.key;
    system.ton = c.ton;
    const PageContext page = context(&system, scoreDocument);
    const PageDescription description = describePage(pageSystem, page);
    PageValues values = fillPageValues(description, page);
    // The box carries the stored mode as it is, even 3, which it has no button for. That lets an
    // untouched page save 3 again, while picking minor stores 1 and leaves the key alone.
    EXPECT_EQ(values["rbMajeur"].number, c.mode);
    const std::string shown = values["txtpitch"].text;
    ASSERT_FALSE(shown.empty());
    // The tonic is compared without its octave. The % operator keeps the sign in C++, so 12 is
    // added before the second one: -5 gives -5, then 7, which is G.
    EXPECT_EQ(parseNoteName(shown) % 12, ((c.ton % 12) + 12) % 12) << shown;
    if (c.typed) {
      values["txtpitch"].text = c.typed;
      values.markChanged("txtpitch");
    }
    if (c.pickedMode >= 0) {
      values["rbMajeur"].number = c.pickedMode;
      values.markChanged("rbMajeur");
    }
    SaveEffects effects;
    ASSERT_TRUE(description.save(page, values, effects));
    EXPECT_EQ(system.mode, c.savedMode);
    EXPECT_EQ(system.key, c.savedKey);
  }
}
}  // namespace

// The one-line texts of the settings-tree items, and their refresh after a
// transposition.

#include "app/trees/item_labels.h"
#include "app/trees/tree_relabels.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/translation.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/trees/settings_tree.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/event_thread.h"
#include "engine/interpreter/note_names.h"
#include "engine/solution.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/engine/score/score_builder.h"
#include "tests/support/midi_input_fixture.h"
#include "ui/languages.h"

namespace {
using platform::midi::Direction;

// Each note goes in behind the earlier ones, so {60, 64} reads "Do5 Mi5" in a label.
void addNotes(ChordRecord& chord, std::initializer_list<int> pitches) {
  for (int pitch : pitches) chord.listenote.insert(nullptr, -1)->pitch = pitch;
}

// An exempt chord keeps its written pitches under a transposition unless the triggers are
// transposed too. Inside a score event the flag makes no difference to the text.
ChordRecord chordOf(const std::string& name, std::initializer_list<int> pitches, int exempt = 0) {
  ChordRecord chord;
  chord.name = name;
  chord.exempt = exempt;
  addNotes(chord, pitches);
  return chord;
}

std::string label(const void* record, std::intptr_t index, int kind, int extra) {
  return makeTreeItemLabel(record, index, kind, extra).utf8_string();
}

// A message catalogue in the toolkit's binary format, the header entry
// first as the toolkit expects it.
std::string binaryCatalogue(std::vector<std::pair<std::string, std::string>> entries) {
  // The translation of the empty id is the catalogue's header, whose charset line makes the
  // toolkit read the strings as UTF-8. It goes in before the count is taken, since it fills a
  // table slot too.
  entries.insert(entries.begin(), {"", "Content-Type: text/plain; charset=UTF-8\n"});
  const auto count = static_cast<std::uint32_t>(entries.size());
  // A header of seven 32-bit words (28 bytes) comes first, then two tables of 8 bytes an entry,
  // then the strings. With ten texts and the header entry count is 11, so translations starts at
  // 116 and the strings at 204.
  const std::uint32_t originals = 28, translations = originals + 8 * count;
  std::string data(translations + 8 * count, '\0');
  // Copies in the machine's byte order, which the reader recognises by the magic number. It
  // indexes data anew at each call, so it still works after the appends below have moved the
  // buffer.
  auto put = [&data](std::uint32_t at, std::uint32_t value) { std::memcpy(&data[at], &value, sizeof value); };
  put(0, 0x950412de);
  put(8, count);
  put(12, originals);
  put(16, translations);
  // Fills one table and appends its strings. A slot holds the length without the final zero, then
  // the offset, which must be taken before the text is appended: the empty first id gets 0 and
  // 204, its zero byte takes one place, and "curseur" gets 7 and 205.
  auto putStrings = [&](std::uint32_t table, auto pick) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string& text = pick(entries[i]);
      put(table + 8 * i, static_cast<std::uint32_t>(text.size()));
      put(table + 8 * i + 4, static_cast<std::uint32_t>(data.size()));
      data += text;
      data += '\0';
    }
  };
  putStrings(originals, [](const auto& entry) -> const std::string& { return entry.first; });
  putStrings(translations, [](const auto& entry) -> const std::string& { return entry.second; });
  return data;
}

// English from a catalogue of our own, so the test does not depend on what
// the shipped catalogue already covers.
class OwnCatalogue : public wxTranslationsLoader {
 public:
  explicit OwnCatalogue(std::string data) : data_(std::move(data)) {}
  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
    // The buffer borrows data_ without copying it, so the string has to stay alive while the
    // catalogue is read; as a member it lives as long as the loader.
    return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(data_.data(), data_.size()), domain);
  }
  // The toolkit picks the best match from this list before it loads, so "en" has to be here for
  // AddCatalog to succeed with English set.
  wxArrayString GetAvailableTranslations(const wxString&) const override {
    wxArrayString languages;
    languages.Add("en");
    return languages;
  }

 private:
  std::string data_;
};

// Puts up the process-wide state behind the labels: translations, MIDI devices, an audio device
// and the current solution. The label function takes none of these as arguments, so a case changes
// them on currentSolution first.
class ItemLabels : public testing::Test {
 protected:
  ItemLabels() {
    // The message ids themselves, whatever the catalogues spell them.
    wxTranslations::Set(nullptr);
    // The order of adding gives the device numbers used in the cases: inputs 0 "Keyboard" and 1
    // "Pads", output 0 "Expander". Input 2 and output 1 therefore count as devices that are gone.
    auto midi = std::make_unique<platform::midi::LoopbackMidi>();
    midi->addDevice(Direction::input, "Keyboard");
    midi->addDevice(Direction::input, "Pads");
    midi->addDevice(Direction::output, "Expander");
    platform::midi::installBackend(std::move(midi));
    cloneSolution();
  }
  ~ItemLabels() override {
    // The shared pointer is emptied before the solution is freed, so it does not point at freed
    // memory. The MIDI backend goes only after the solution.
    freeSolution(currentSolution.exchange(nullptr));
    platform::midi::installBackend(nullptr);
    setLanguage(wxLANGUAGE_FRENCH);
  }

  // Fresh documents, so that no case sees what the previous one set.
  static void resetDocuments() {
    // Replaces both documents whole, so a reference taken earlier from hardware() or user()
    // dangles after this call. The file names are cleared too, as the root items take their text
    // from them.
    TavuSolution& solution = *currentSolution;
    solution.hardware = std::make_unique<TavuMateriel>();
    solution.user = std::make_unique<TavuUtilisateur>();
    for (auto file :
         {&TavuSolution::filehardware, &TavuSolution::fileuser, &TavuSolution::filemapper, &TavuSolution::filescore})
      (solution.*file).clear();
  }
  static TavuMateriel& hardware() { return *currentSolution->hardware; }
  static TavuUtilisateur& user() { return *currentSolution->user; }

  ScopedOfflineAudio audio;  // one low-latency device: "Studio"
};

// A record shows its own name or, without one, the default word of its kind. Parentheses mark what
// is switched off, around whichever text would show, and an item that needs a record but has none
// gets an empty text.
TEST_F(ItemLabels, EachKindShowsItsRecordItsWordOrItsDevice) {
  using Setup = std::function<void(TavuSolution&)>;
  struct Case {
    const char* what;
    Setup setup;
    int kind;
    const void* record;
    // The owner, as indexOf gives it. A measure needs its system here for the numbering; with 0
    // its label is empty.
    std::intptr_t index;
    // For measures, ports, slots and axes this is the rank from 0. Axes run on across joysticks,
    // six to each, so 7 is the second one's Y (7 - 6 = 1) and 11 its rudder (11 - 6 = 5).
    int extra;
    std::string expected;
  };
  SliderRecord slider, namedSlider;
  namedSlider.name = "Expression";
  ProcessorRecord processor, offProcessor, namedOffProcessor;
  offProcessor.actif = 0;
  namedOffProcessor.name = "Filtre";
  namedOffProcessor.actif = 0;
  BalanceRecord offBalance, namedBalance;
  offBalance.actif = 0;
  namedBalance.name = "Gauche";
  ProgrammeRecord programme;
  Tuning tuning, namedTuning;
  namedTuning.name = "Doux";
  ProgrammeSet set, namedSet;
  namedSet.name = "Cordes";
  MappingRecord mapping;
  SequenceRecord sequence;
  sequence.name = "Intro";
  CellRecord cell;
  StyleRecord style;
  SystemRecord system, namedSystem, measured;
  namedSystem.name = "Couplet";
  // With rank 2 the label counts 2 + 1 = 3 within the system and 8 + 3 = 11 overall: "Mesure 3
  // (11)".
  measured.offsetMesure = 8;
  const int anyList = 0;  // a folder's text does not read its list
  const ShortcutRecord noteKey{.key = 'A', .modifier = 0, .pitch = 60, .velo = 90};
  // Pitch 0 is a real note and must not pass for "no note"; bareKey, which leaves the pitch at its
  // default, is the key that plays nothing. The velocity left out here shows as 64.
  const ShortcutRecord lowestNoteKey{.key = 'A', .modifier = 0, .pitch = 0};
  const ShortcutRecord pitchLock{.key = 'A', .modifier = 0, .shiftlockpitch = 2};
  const ShortcutRecord velocityLock{.key = 'B', .modifier = 2, .shiftlockvelo = -10};
  const ShortcutRecord bothLocks{.key = 'C', .modifier = 0, .shiftlockpitch = -1, .shiftlockvelo = 5};
  const ShortcutRecord bareKey{.key = 'A', .modifier = 0};
  const ShortcutRecord nothing;
  // Turns a change to the hardware document into a Setup on the whole solution. The inner lambda
  // is captured by value, as the temporary passed in is gone when the row runs.
  auto hw = [](auto set) { return [set](TavuSolution& solution) { set(*solution.hardware); }; };
  // A port shows its device only when the number names a present one. With -1, a number past the
  // list or kAnyFreeDevice it falls back to its own rank from 1, so extra 1 gives "Port in 2".
  // Texts made from a file path drop the folder and only the last extension: "/docs/Moi.v2.xml"
  // gives "Moi.v2".
  const Case cases[] = {
      {"an unnamed slider", {}, kindSlider, &slider, 0, -1, "curseur"},
      {"a named slider", {}, kindSlider, &namedSlider, 0, -1, "Expression"},
      {"a processor", {}, kindProcessor, &processor, 0, -1, "processeur"},
      {"an unnamed processor off", {}, kindProcessor, &offProcessor, 0, -1, "(processeur)"},
      {"a named processor off", {}, kindProcessor, &namedOffProcessor, 0, -1, "(Filtre)"},
      {"an unnamed balance off", {}, kindBalance, &offBalance, 0, 1, "(equilibrage)"},
      {"a named balance", {}, kindBalance, &namedBalance, 0, 1, "Gauche"},
      {"a programme", {}, kindProgramme, &programme, 0, -1, "Programme"},
      {"a setting", {}, kindSetting, &tuning, 0, -1, "Reglage"},
      {"a named setting", {}, kindSetting, &namedTuning, 0, -1, "Doux"},
      {"a programme set", {}, kindNamedProgrammeSet, &set, 0, -1, "Reglages"},
      {"a named programme set", {}, kindNamedProgrammeSet, &namedSet, 0, -1, "Cordes"},
      {"a mapping", {}, kindMapping, &mapping, 0, -1, "mapping"},
      {"a named sequence", {}, kindSequence, &sequence, 0, -1, "Intro"},
      {"a cell", {}, kindCell, &cell, 0, -1, "cellule"},
      {"a style", {}, kindStyle, &style, 0, -1, "style"},
      {"a system", {}, kindSystem, &system, 0, -1, "systeme"},
      {"a named system", {}, kindSystem, &namedSystem, 0, -1, "Couplet"},

      {"no record", {}, kindSlider, nullptr, 0, -1, ""},
      {"no note", {}, kindNote, nullptr, 0, -1, ""},
      {"no selecteur", {}, kindSelector, nullptr, 0, -1, ""},
      {"no event", {}, kindScoreEvent, nullptr, 0, 0, ""},
      {"no shortcut", {}, kindShortcut, nullptr, 0, -1, ""},

      {"the sliders", {}, kindSliderFolder, &anyList, 0, -1, "Curseurs"},
      {"the processors", {}, kindProcessorFolder, &anyList, 0, -1, "Processeurs"},
      {"the balances", {}, kindBalanceFolder, &anyList, 0, 0, "Equilibrages"},
      {"a setting's programmes", {}, kindProgrammeSetFolder, &anyList, 0, -1, "Reglages"},
      {"the notes", {}, kindNoteFolder, &anyList, 0, -1, "Notes"},
      {"the chords", {}, kindChordFolder, &anyList, 0, -1, "Accords"},
      {"the sequences", {}, kindSequenceFolder, &anyList, 0, -1, "Sequences"},
      {"the mappings", {}, kindMappingFolder, &anyList, 0, -1, "Translateurs"},
      {"the cells", {}, kindCellFolder, &anyList, 0, -1, "Cellules"},
      {"the styles", {}, kindStyleFolder, &anyList, 0, -1, "Styles"},
      {"the systems", {}, kindSystemFolder, &anyList, 0, -1, "Systemes"},
      {"the measures", {}, kindMeasureFolder, &anyList, 0, -1, "Mesures"},
      {"the presets", {}, kindPresetFolder, &anyList, 0, -1, "Pre-reglages"},
      {"the computer keyboard", {}, kindComputerKeyboard, &anyList, 0, -1, "clavier ordinateur"},

      {"the track names", {}, kindTrackNames, nullptr, 0, -1, ""},
      {"the MIDI-in heading", {}, kindMidiInHeading, nullptr, 0, -1, ""},
      {"a joystick", {}, kindJoystick, &anyList, 0, 1, ""},
      {"the VSTi heading", {}, kindVstiHeading, nullptr, 0, -1, ""},
      {"the outputs", {}, kindOutputsHeading, nullptr, 0, -1, ""},
      {"a score voice", {}, kindScoreVoice, nullptr, 0, 2, ""},
      {"the score moves", {}, kindMovesHeading, nullptr, 0, -1, ""},
      {"the translator's defaults", {}, kindTranslatorDefaults, nullptr, 0, -1, ""},
      {"the play order", {}, kindSystemsOrder, nullptr, 0, -1, ""},

      {"the first measure", {}, kindMeasure, &system.events, indexOf(&system), 0, "Mesure 1 (1)"},
      {"a measure after others", {}, kindMeasure, &measured.events, indexOf(&measured), 2, "Mesure 3 (11)"},
      {"a measure of no system", {}, kindMeasure, &measured.events, 0, 2, ""},

      {"a note key", {}, kindShortcut, &noteKey, 0, -1, "Do5 I / v=90 : [A]"},
      {"a key on pitch 0", {}, kindShortcut, &lowestNoteKey, 0, -1, "Do I / v=64 : [A]"},
      {"a pitch lock", {}, kindShortcut, &pitchLock, 0, -1, "P+2 : [A]"},
      {"a velocity lock", {}, kindShortcut, &velocityLock, 0, -1, "V-10 : CTRL [B]"},
      {"both locks", {}, kindShortcut, &bothLocks, 0, -1, "P-1 V+5 : [C]"},
      {"a key that plays nothing", {}, kindShortcut, &bareKey, 0, -1, "raccourci"},
      {"no key at all", {}, kindShortcut, &nothing, 0, -1, "raccourci"},

      {"the first axis", {}, kindJoystickAxis, &anyList, 0, 0, "axe X"},
      {"the second joystick's Y", {}, kindJoystickAxis, &anyList, 0, 7, "axe Y"},
      {"its fifth axis", {}, kindJoystickAxis, &anyList, 0, 10, "axe V"},
      {"its rudder", {}, kindJoystickAxis, &anyList, 0, 11, "axe Rudder"},

      {"a MIDI-in port", hw([](auto& h) { h.midiInDevice[0] = 1; }), kindMidiInPort, &anyList, 0, 0, "Port in Pads"},
      {"a MIDI-in port without device", hw([](auto& h) { h.midiInDevice[1] = -1; }), kindMidiInPort, &anyList, 0, 1,
       "Port in 2"},
      {"a MIDI-in device gone", hw([](auto& h) { h.midiInDevice[2] = 2; }), kindMidiInPort, &anyList, 0, 2,
       "Port in 3"},
      {"a MIDI-in port on any device", hw([](auto& h) { h.midiInDevice[3] = kAnyFreeDevice; }), kindMidiInPort,
       &anyList, 0, 3, "Port in 4"},
      {"a MIDI-out port", hw([](auto& h) { h.midiOutDevice[0] = 0; }), kindMidiOutPort, &anyList, 0, 0,
       "Port out Expander"},
      {"a MIDI-out port off", hw([](auto& h) {
         h.midiOutDevice[1] = 0;
         h.porton[1] = 0;
       }),
       kindMidiOutPort, &anyList, 0, 1, "(Port out Expander)"},
      {"a MIDI-out device gone", hw([](auto& h) { h.midiOutDevice[2] = 1; }), kindMidiOutPort, &anyList, 0, 2,
       "Port out 3"},
      {"a MIDI-out port without device, off", hw([](auto& h) {
         // With no device to show, being off adds no parentheses: the text is the plain "Port out
         // 5".
         h.midiOutDevice[4] = -1;
         h.porton[4] = 0;
       }),
       kindMidiOutPort, &anyList, 0, 4, "Port out 5"},

      {"the synthesiser off without a soundfont", hw([](auto& h) { h.porton[kSynthPort] = 0; }), kindSoundfontSynth,
       nullptr, 0, -1, "( SF2 Dozidariv Ozeri)"},
      {"the synthesiser without a soundfont", {}, kindSoundfontSynth, nullptr, 0, -1, "SF2 Dozidariv Ozeri"},
      {"the synthesiser with a soundfont", hw([](auto& h) { h.bassmidisf2 = "/sons/Grand Piano.sf2"; }),
       kindSoundfontSynth, nullptr, 0, -1, "SF2 Grand Piano"},
      {"a VSTi slot", hw([](auto& h) { h.vsti[2] = "/plugins/Strings.so"; }), kindVstiSlot, &anyList, 0, 2,
       "VSTi Strings"},
      {"a VSTi slot off", hw([](auto& h) {
         // MIDI ports, synthesiser and VSTi slots share the porton array, so a slot's switch sits
         // at kFirstVstPort plus its rank. The empty slot in the next row is off too, yet stays a
         // plain "VSTi 4".
         h.vsti[2] = "/plugins/Strings.so";
         h.porton[kFirstVstPort + 2] = 0;
       }),
       kindVstiSlot, &anyList, 0, 2, "( VSTi Strings)"},
      {"an empty VSTi slot off", hw([](auto& h) { h.porton[kFirstVstPort + 3] = 0; }), kindVstiSlot, &anyList, 0, 3,
       "VSTi 4"},
      {"the audio instrument", hw([](auto& h) { h.porton[kAudioInstrumentPort] = 1; }), kindAudioInstrument, nullptr, 0,
       -1, "Instrument audio"},
      {"the audio instrument off", hw([](auto& h) { h.porton[kAudioInstrumentPort] = 0; }), kindAudioInstrument,
       nullptr, 0, -1, "(Instrument audio)"},
      {"an audio interface", hw([](auto& h) { h.bassasio = 0; }), kindAudioInterface, nullptr, 0, 0,
       "Interface audio Studio"},
      {"an audio interface gone", hw([](auto& h) { h.bassasio = 1; }), kindAudioInterface, nullptr, 0, 0,
       "Interface audio non ASIO"},
      {"no audio interface", hw([](auto& h) { h.bassasio = -1; }), kindAudioInterface, nullptr, 0, 0,
       "Interface audio non ASIO"},

      {"the hardware root", [](auto& s) { s.filehardware = "/docs/scene/Studio A.xml"; }, kindHardwareRoot, nullptr, 0,
       -1, "Studio A"},
      {"the user root", [](auto& s) { s.fileuser = "/docs/Moi.v2.xml"; }, kindUserRoot, nullptr, 0, -1, "Moi.v2"},
      {"the translator root", [](auto& s) { s.filemapper = "Jazz.xml"; }, kindTranslatorRoot, nullptr, 0, -1, "Jazz"},
      {"the score root", [](auto& s) { s.filescore = "/partitions/Suite.xml"; }, kindScoreRoot, nullptr, 0, -1,
       "Suite"},
      {"a root without a file", {}, kindScoreRoot, nullptr, 0, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset must come before the setup, which writes into the fresh documents.
    resetDocuments();
    if (c.setup) c.setup(*currentSolution);
    EXPECT_EQ(label(c.record, c.index, c.kind, c.extra), c.expected);
  }
}

// Checks which labels take in a shift. A note adds transpose and keyOffset, while a chord, in an
// event or not, adds only transpose. Triggers and keys move only when transposeselecteur is set,
// and so do an exempt note and an exempt chord outside an event.
TEST_F(ItemLabels, NoteNamesFollowTheirShift) {
  struct Case {
    const char* what;
    int kind;
    const void* record;
    int transpose;
    int ton;
    bool transposeTriggers;
    std::string expected;
    int nomnote = kSolfegeStyle;
    int offsetprog = 1;
  };
  NoteRecord note, exemptNote, programmeNote;
  note.pitch = exemptNote.pitch = 60;
  exemptNote.exempt = 1;
  // A pitch counted from kProgramPitchBase names a programme, and offsetprog is added for display:
  // 4 + 1 gives "Prog. 5", 4 + 0 gives "Prog. 4".
  programmeNote.pitch = kProgramPitchBase + 4;
  const ChordRecord chord = chordOf("Do majeur", {60, 64});
  const ChordRecord exemptChord = chordOf("Do majeur", {60, 64}, 1);
  const ChordRecord unnamedChord = chordOf("", {60, 64});
  Selecteur selecteur, offSelecteur, silentSelecteur, unnamedSilentOff;
  selecteur.name = offSelecteur.name = silentSelecteur.name = "Pedalier";
  selecteur.note.pitch = offSelecteur.note.pitch = 60;
  offSelecteur.actif = unnamedSilentOff.actif = 0;
  const ShortcutRecord shortcut{.key = 'A', .modifier = 0, .pitch = 60, .velo = 90};
  ScoreEvent event, exemptEvent, plainEvent;
  for (ScoreEvent* e : {&event, &exemptEvent}) {
    e->chord = chordOf("Do majeur", {60, 64});
    // Positions count units from 0 and durations are plain amounts: unit 1, tick 120 reads
    // "temps2.120", while 1 and 240 read "duree1.240".
    e->nrUnite = 1;
    e->nrTick = 120;
    e->nbUnite = 1;
    e->nbTick = 240;
    // The two tracks differ so that the row can tell them apart: the label must show the effective
    // one, 3 + 1 = "Piste 4".
    e->params.track.own = 5;
    e->params.track.effective = 3;
  }
  exemptEvent.chord.exempt = 1;
  plainEvent.chord = chordOf("", {60, 64});

  // From pitch 60, transpose 2 gives 62, "Re", and keyOffset 3 on top gives 65, "Fa", which a note
  // shows in brackets after its written name. A chord lists the shifted names instead: 60 and 64
  // become "Re5 Fa#5". An event's note list brings its own leading space, hence two spaces after a
  // chord name and three without one.
  const Case cases[] = {
      {"a note at rest", kindNote, &note, 0, 0, false, "Do5 I"},
      {"a transposed note", kindNote, &note, 2, 0, false, "Do5 I (Re)"},
      {"a note in a shifted score", kindNote, &note, 2, 3, false, "Do5 I (Fa)"},
      {"an exempt note", kindNote, &exemptNote, 2, 3, false, "Do5 I"},
      {"an exempt note, triggers transposed", kindNote, &exemptNote, 2, 3, true, "Do5 I (Fa)"},
      {"a note in letters", kindNote, &note, 0, 0, false, "C5 I", kLetterStyle},
      {"a programme from 1", kindNote, &programmeNote, 0, 0, false, "Prog. 5"},
      {"a programme from 0", kindNote, &programmeNote, 0, 0, false, "Prog. 4", kSolfegeStyle, 0},

      {"a chord, without the score's shift", kindChord, &chord, 2, 3, false, "Do majeur Re5 Fa#5"},
      {"an exempt chord", kindChord, &exemptChord, 2, 0, false, "Do majeur Do5 Mi5"},
      {"an exempt chord, triggers transposed", kindChord, &exemptChord, 2, 0, true, "Do majeur Re5 Fa#5"},
      {"an unnamed chord of a cell", kindOwnedChord, &unnamedChord, 0, 0, false, "accord Do5 Mi5"},
      {"a chord in letters", kindChord, &chord, 0, 0, false, "Do majeur C5 E5", kLetterStyle},

      {"a trigger", kindSelector, &selecteur, 2, 3, false, "Pedalier Do5 I"},
      {"a trigger, triggers transposed", kindSelector, &selecteur, 2, 3, true, "Pedalier Do5 I (Fa)"},
      {"a trigger off", kindSelector, &offSelecteur, 0, 0, false, "(Pedalier Do5 I)"},
      {"a selecteur without note", kindSelector, &silentSelecteur, 0, 0, false, "Pedalier "},
      {"an unnamed selecteur without note, off", kindSelector, &unnamedSilentOff, 0, 0, false, "(selecteur )"},

      {"a key", kindShortcut, &shortcut, 2, 3, false, "Do5 I / v=90 : [A]"},
      {"a key, triggers transposed", kindShortcut, &shortcut, 2, 3, true, "Do5 I (Fa) / v=90 : [A]"},

      {"an event on its effective track", kindScoreEvent, &event, 2, 3, false,
       "temps2.120 duree1.240 Piste 4 Do majeur  Re5 Fa#5"},
      {"an event's exempt chord", kindScoreEvent, &exemptEvent, 2, 0, false,
       "temps2.120 duree1.240 Piste 4 Do majeur  Re5 Fa#5"},
      {"an event without a chord name", kindScoreEvent, &plainEvent, 0, 0, false,
       "temps1.0 duree0.0 Piste 1   Do5 Mi5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetDocuments();
    user().transpose = c.transpose;
    user().keyOffset = c.ton;
    user().transposeselecteur = c.transposeTriggers;
    user().nomnote = c.nomnote;
    user().offsetprog = c.offsetprog;
    EXPECT_EQ(label(c.record, 0, c.kind, 0), c.expected);
  }
}

// Default words, folder names and most formats go through the translations. Record names, the "SF2
// %s" text and the note-key text stay as they are, although the catalogue has entries that would
// match them.
TEST_F(ItemLabels, TheTranslatedTextsSpeakTheLanguage) {
  // Set() below hands this object to the toolkit, which then owns it; the loader belongs to it in
  // the same way.
  auto* english = new wxTranslations;
  english->SetLoader(new OwnCatalogue(binaryCatalogue({
      {"curseur", "slider"},
      {"Curseurs", "Sliders"},
      {"Mesure %d (%d)", "Bar %d (%d)"},
      {"temps%d.%d duree%d.%d %s %s %s", "beat %d.%d, length %d.%d: %s %s %s"},
      {"Piste %d", "Track %d"},
      {"Port in %s", "Input %s"},
      {"raccourci", "shortcut"},
      {"(Instrument audio)", "(Audio instrument)"},
      // Texts the labels never translate.
      {"SF2 %s", "Synth %s"},
      {"%s / v=%d : %s", "%s at %d: %s"},
  })));
  english->SetLanguage(wxLANGUAGE_ENGLISH);
  // The ids are French and this has to be said: the toolkit takes ids for English by default and
  // would then need no catalogue to show English.
  ASSERT_TRUE(english->AddCatalog("sorvalinte", wxLANGUAGE_FRENCH));
  wxTranslations::Set(english);

  SliderRecord slider, named;
  // The name equals an id of the catalogue, so it would come out as "slider" if names were
  // translated.
  named.name = "curseur";
  SystemRecord system;
  system.offsetMesure = 4;
  const ShortcutRecord noKey, noteKey{.key = 'A', .modifier = 0, .pitch = 60, .velo = 90};
  hardware().midiInDevice[0] = 0;
  ScoreEvent event;
  event.nrUnite = 1;
  event.nrTick = 120;
  event.nbUnite = 1;
  event.nbTick = 240;
  event.params.track.effective = 3;
  event.chord = chordOf("", {60});
  struct Case {
    const char* what;
    int kind;
    const void* record;
    std::intptr_t index;
    int extra;
    std::string expected;
  };
  const Case cases[] = {
      {"a default word", kindSlider, &slider, 0, -1, "slider"},
      {"a name, never translated", kindSlider, &named, 0, -1, "curseur"},
      {"a folder", kindSliderFolder, &slider, 0, -1, "Sliders"},
      {"a measure", kindMeasure, &system.events, indexOf(&system), 1, "Bar 2 (6)"},
      {"an event", kindScoreEvent, &event, 0, 0, "beat 2.120, length 1.240: Track 4   Do5"},
      {"a port", kindMidiInPort, &hardware().midiInDevice[0], 0, 0, "Input Keyboard"},
      {"a key without anything", kindShortcut, &noKey, 0, -1, "shortcut"},
      {"a switched-off instrument", kindAudioInstrument, nullptr, 0, -1, "(Audio instrument)"},
      {"the synthesiser", kindSoundfontSynth, nullptr, 0, -1, "SF2 Dozidariv Ozeri"},
      {"a note key", kindShortcut, &noteKey, 0, -1, "Do5 I / v=90 : [A]"},
  };
  // No reset between these rows: it would lose the input device chosen above and leave the port
  // row with a pointer into a freed document.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(label(c.record, c.index, c.kind, c.extra), c.expected);
  }
}

// Only notes, chords and events follow a transposition; the triggers and
// keys, which name notes too, keep their text until relabelled otherwise.
class ItemLabelsInATree : public ItemLabels {
 protected:
  // The frame is declared first and so made first, as the tree needs it for a parent. It then owns
  // the tree.
  ItemLabelsInATree() : frame(new wxFrame(nullptr, wxID_ANY, "labels")), tree(new tavuTree(frame, wxID_ANY)) {}
  ~ItemLabelsInATree() override {
    // Destroy() only queues a top-level window; the idle pass deletes it now, tree included,
    // before the base destructor frees the solution.
    frame->Destroy();
    wxTheApp->ProcessIdle();
  }

  // Every item under `item`, the item first.
  void collect(const wxTreeItemId& item, std::vector<wxTreeItemId>& into) const {
    into.push_back(item);
    // Each level of the recursion has its own cookie, so a walk below a child does not disturb the
    // one over its siblings.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
      collect(child, into);
  }
  std::map<wxTreeItemId::Type, wxString> texts(const wxTreeItemId& from) const {
    std::vector<wxTreeItemId> items;
    collect(from, items);
    std::map<wxTreeItemId::Type, wxString> found;
    for (const wxTreeItemId& item : items) found[item.GetID()] = tree->GetItemText(item);
    return found;
  }

  wxFrame* frame;
  tavuTree* tree;
};

// Transposes a tree holding a trigger, an event and a key, then compares the texts with a snapshot
// taken before. refreshLabelsRecursive writes texts, while refreshItemLabel only returns what a
// text would be, which lets the test see a stale label.
TEST_F(ItemLabelsInATree, ATranspositionRelabelsOnlyNotesChordsAndEvents) {
  TavuUtilisateur& u = user();
  // Without this the trigger and key labels would not depend on the transposition, and a skipped
  // item would look the same as an unaffected one.
  u.transposeselecteur = 1;
  Selecteur& trigger = u.transposeup;
  trigger.name = "Monte";
  trigger.note.pitch = 60;
  ChordRecord* triggerChord = trigger.listechord.insert(nullptr, -1);
  triggerChord->name = "Do majeur";
  addNotes(*triggerChord, {60, 64});
  auto system = std::make_unique<SystemRecord>();
  ScoreEvent event;
  event.chord = chordOf("Sol", {67});
  ShortcutRecord key{.key = 'A', .modifier = 0, .pitch = 62};

  const wxTreeItemId root = tree->AddRoot("racine");
  // Brings in the trigger's chord and its two notes as well, which the counts below rely on.
  const wxTreeItemId selecteurItem = tree->addSelectorItem(root, &trigger, indexOf(&u));
  const wxTreeItemId eventItem = tree->addScoreEventItem(TreePlace::under(root), &event, &system->events, 0);
  tree->addCellChordItem(eventItem, &event.chord, indexOf(&event));
  const wxTreeItemId keyItem = tree->addShortcutItem(TreePlace::under(root), &key, &hardware().shortcuts);
  ASSERT_TRUE(selecteurItem.IsOk() && eventItem.IsOk() && keyItem.IsOk());
  const auto before = texts(root);

  u.transpose = 2;
  refreshLabelsRecursive(*tree, root);

  std::map<int, int> relabelled;
  std::vector<wxTreeItemId> items;
  collect(root, items);
  for (const wxTreeItemId& item : items) {
    const int kind = tree->getItemKind(item);
    SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << before.at(item.GetID()));
    const wxString now = tree->GetItemText(item);
    const bool follows = kind == kindNote || kind == kindChord || kind == kindOwnedChord || kind == kindScoreEvent;
    if (follows) {
      EXPECT_NE(now, before.at(item.GetID()));
      EXPECT_EQ(now, refreshItemLabel(*tree, item));
      ++relabelled[kind];
    } else {
      // This covers the root too: it keeps "racine" although its computed label is empty.
      EXPECT_EQ(now, before.at(item.GetID()));
    }
  }
  // Shows that the loop met each kind and did not pass on a bare tree. The three notes are two of
  // the trigger's chord and one of the event's.
  const std::map<int, int> expected{{kindNote, 3}, {kindChord, 1}, {kindOwnedChord, 1}, {kindScoreEvent, 1}};
  EXPECT_EQ(relabelled, expected);
  // Their labels would have changed.
  EXPECT_NE(tree->GetItemText(selecteurItem), refreshItemLabel(*tree, selecteurItem));
  EXPECT_NE(tree->GetItemText(keyItem), refreshItemLabel(*tree, keyItem));
  // Still the old text although its label was computed just above, as refreshItemLabel leaves the
  // item alone. The new label would add the shifted name, 60 + 2 = 62, "Re".
  EXPECT_EQ(tree->GetItemText(selecteurItem), "Monte Do5 I");
  EXPECT_EQ(refreshItemLabel(*tree, selecteurItem), "Monte Do5 I (Re)");
  EXPECT_EQ(refreshItemLabel(*tree, root), "");

  // A walk from the event relabels the event's subtree only.
  const auto chordTexts = texts(selecteurItem);
  // A second value makes the texts under the trigger stale, so a walk that strayed beyond the
  // event would change them.
  u.transpose = 4;
  refreshLabelsRecursive(*tree, eventItem);
  EXPECT_EQ(texts(selecteurItem), chordTexts);
  EXPECT_EQ(tree->GetItemText(eventItem), refreshItemLabel(*tree, eventItem));
  // 67 + 4 = 71, "Si5": the walk reached the chord below the event too.
  EXPECT_EQ(tree->GetItemText(tree->GetLastChild(eventItem)), "Sol Si5");
}

}  // namespace

namespace {
// The score play sets the transposition of the system it enters on the
// engine thread while the window relabels the notes on its own.
class ItemLabelsWhileTheScorePlays : public MidiInputTest {};
}  // namespace

// One thread labels the same note over and over while the engine thread plays through two systems
// in different keys. A text that belongs to neither key would mean that the label mixed two
// states.
TEST_F(ItemLabelsWhileTheScorePlays, ANoteFollowsTheKeyOfTheSystemBeingPlayed) {
  constexpr int kVoiceKey = 36, kPreviousSystemKey = 98;
  cancelThruEcho();
  currentSolution->score = clonePartition(nullptr);
  for (int key : {0, 2}) {  // C major, then D major
    SystemRecord& system = addSystem();
    system.key = key;
    for (int beat = 0; beat < 4; ++beat) addEvent(system, beat * 960, 960, {60});
  }
  user().voice[0].note.pitch = kVoiceKey;
  user().move[8].note.pitch = kPreviousSystemKey;
  user().switchMode = 0;
  user().mindelay = 0;
  lockEngine();
  unlockEngine(true, true);
  NoteRecord note;
  note.pitch = 60;
  // The allowed texts, made by the label code itself before a second thread runs. The loop leaves
  // keyOffset at 2, one of the two keys, for the labels made before the first key press.
  std::set<std::string> inEitherKey;
  for (int ton : {0, 2}) {
    user().keyOffset = ton;
    inEitherKey.insert(label(&note, 0, kindNote, 0));
  }

  tavuThread events;
  // Has to come before the window thread starts: leaving the test with an unjoined std::thread
  // would end the process.
  ASSERT_TRUE(events.run());
  std::atomic<bool> done{false}, labelling{false};
  // Has no lock: once the window thread runs, only that thread touches it until join().
  std::set<std::string> shown;
  std::thread window([&] {
    // The body runs at least once, so shown gets a text even if done is already set.
    do {
      shown.insert(label(&note, 0, kindNote, 0));
      labelling = true;
    } while (!done);
  });
  // The keys start once the window labels, or the play could be over first.
  while (!labelling) std::this_thread::yield();
  // Four groups a system, then back one system: the voice keeps crossing
  // from one key into the other.
  for (int i = 0; i < 500; ++i) {
    // Every fifth press is the move key: 500 rounds make 400 voice presses and 100 steps back.
    inject(makeMidiMsg(0x90, i % 5 == 4 ? kPreviousSystemKey : kVoiceKey, 100));
    inject(makeMidiMsg(0x80, kVoiceKey, 0));
  }
  while (midiInRing.pendingEntries() > 0) std::this_thread::yield();
  // Reached once the input ring is drained. The engine stops first, so the window keeps labelling
  // until the playing is over; then done ends its loop.
  events.stop();
  done = true;
  window.join();
  ASSERT_FALSE(shown.empty());
  // Does not ask for both keys to have been seen, which would depend on the timing of the threads.
  for (const std::string& text : shown) EXPECT_EQ(inEitherKey.count(text), 1u) << text;
}

/*
 * Turns one settings-tree item into its text. makeTreeItemLabel switches on the item's kind and
 * hands the record, the index or the extra number to a small formatter. Records with a name go
 * through recordName or nameOr, which supply the kind's own word as the default, while ports,
 * synths and document roots read the hardware document or the solution instead of a record.
 * Parentheses mark an item that is switched off. Nothing made from the documents is kept between
 * calls, so a label must be made again after they change.
 */
#include "app/trees/item_labels.h"

#include <wx/filename.h>
#include <wx/translation.h>

#include <iterator>

#include "app/trees/label_user_document.h"
#include "app/trees/score_tree_labels.h"
#include "app/trees/tree_item_kinds.h"
#include "engine/audio/audio_output.h"
#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/solution.h"
#include "ui/label_format.h"
#include "ui/translate.h"

namespace {
wxString utf8(const std::string& text) { return wxString::FromUTF8(text); }

// Refers either to the loaded document or to a static default one, so callers need no null check.
// The reference is meant for use within one label; held longer, it could outlive the loaded
// document.
const TavuMateriel& hardwareDocument() {
  static const TavuMateriel none;
  const TavuSolution* solution = currentSolution;
  return solution && solution->hardware ? *solution->hardware : none;
}

// Drops the directory and the extension: "sounds/piano.sf2" gives "piano".
wxString fileTitle(const std::string& path) { return wxFileName(utf8(path)).GetName(); }

wxString nameOr(const std::string& name, int kind) { return formatNameOrDefault(name, treeItemKindInfo(kind).word); }

// The cast from void* is unchecked: Record must be the type the item was stored with, and record
// must not be null. The pairing of kind and type in makeTreeItemLabel is what keeps this true.
template <typename Record>
wxString recordName(const void* record, int kind) {
  return nameOr(static_cast<const Record*>(record)->name, kind);
}

wxString switchedOff(const wxString& text, bool active) { return active ? text : "(" + text + ")"; }

// Trigger notes and shortcuts name the sounding note only when the user
// transposes triggers too.
int triggerShift(const TavuUtilisateur& user) {
  return user.transposeselecteur ? user.transpose.load() + user.keyOffset : 0;
}

wxString singleNote(int pitch, int shift) {
  const TavuUtilisateur& user = labelUserDocument();
  return utf8(formatNote(pitch, user.nomnote, shift, user.offsetprog, true, true));
}

wxString chordNotes(const ChordRecord& chord, int shift) {
  std::string notes;
  formatChordNotes(notes, chord, labelUserDocument().nomnote, shift);
  return utf8(notes);
}

// An exempt chord is shown as written, with shift 0, unless the user transposes triggers too;
// otherwise the user's transposition applies.
wxString chordLabel(const ChordRecord& chord, int kind) {
  const TavuUtilisateur& user = labelUserDocument();
  const int shift = chord.exempt && !user.transposeselecteur ? 0 : user.transpose.load();
  return nameOr(chord.name, kind) + chordNotes(chord, shift);
}

// Same exemption as for chords. With transpose 2 and keyOffset 12, an ordinary note is named with
// a shift of 14, an exempt one with 0 while transposeselecteur is off.
wxString noteLabel(const NoteRecord& note) {
  const TavuUtilisateur& user = labelUserDocument();
  const int shift = note.exempt && !user.transposeselecteur ? 0 : user.transpose.load() + user.keyOffset;
  return singleNote(note.pitch, shift);
}

// A negative pitch means the selector has no note; the note part is then left blank rather than
// passed to formatNote.
wxString selectorLabel(const Selecteur& selecteur) {
  const wxString note =
      selecteur.note.pitch < 0 ? wxString() : singleNote(selecteur.note.pitch, triggerShift(labelUserDocument()));
  return switchedOff(wxString::Format("%s %s", nameOr(selecteur.name, kindSelector), note), selecteur.actif);
}

// Shows one action before the key, and the order of the tests decides which: a note first, then
// both offsets, then a single one. Offsets carry their sign, so a pitch offset of 2 with a
// velocity offset of -10 reads "P+2 V-10 : " and the key. A shortcut with none of these shows the
// plain word, without its key.
wxString shortcutLabel(const ShortcutRecord& shortcut) {
  const wxString key = utf8(formatKeyName(shortcut));
  const bool pitchOffset = shortcut.shiftlockpitch != SHIFT_LOCK_NONE;
  const bool velocityOffset = shortcut.shiftlockvelo != SHIFT_LOCK_NONE;
  wxString text;
  if (shortcut.pitch >= 0)
    text = wxString::Format("%s / v=%d : %s", singleNote(shortcut.pitch, triggerShift(labelUserDocument())),
                            shortcut.velo, key);
  else if (pitchOffset && velocityOffset)
    text = wxString::Format("P%+d V%+d : %s", shortcut.shiftlockpitch, shortcut.shiftlockvelo, key);
  else if (pitchOffset)
    text = wxString::Format("P%+d : %s", shortcut.shiftlockpitch, key);
  else if (velocityOffset)
    text = wxString::Format("V%+d : %s", shortcut.shiftlockvelo, key);
  return text.empty() ? tr("raccourci") : text;
}

// The device's name when the engine reports it; -1 (none) and the
// any-free marker are never devices.
bool deviceName(int (*lookUp)(int, std::string&), int device, wxString& name) {
  if (device < 0) return false;
  std::string found;
  // The look-up returns the number of devices besides filling in the name. With three devices, 2
  // is accepted and 3 refused, as happens when a document names a device that is no longer
  // present. On failure the caller's name is left untouched.
  if (device >= lookUp(device, found)) return false;
  name = utf8(found);
  return true;
}

// Tests a port or slot number taken from a tree item before it is used as an index, for built-in
// arrays and containers alike.
template <typename Table>
bool inTable(const Table& table, int at) {
  return at >= 0 && at < static_cast<int>(std::size(table));
}

wxString midiInPortLabel(int port) {
  const TavuMateriel& hw = hardwareDocument();
  wxString name;
  // The order matters: the range test must come before the table is read. Without a device name
  // the port shows its number counted from 1, so port 0 becomes "Port in 1".
  if (inTable(hw.midiInDevice, port) && deviceName(getMidiInDeviceName, hw.midiInDevice[port], name))
    return wxString::Format(tr("Port in %s"), name);
  return wxString::Format(tr("Port in %d"), port + 1);
}

wxString midiOutPortLabel(int port) {
  const TavuMateriel& hw = hardwareDocument();
  wxString name;
  if (!inTable(hw.midiOutDevice, port) || !deviceName(getMidiOutDeviceName, hw.midiOutDevice[port], name))
    return wxString::Format(tr("Port out %d"), port + 1);
  // Only a port with a known device shows whether it is on; the numbered text above is the same
  // either way. Each state is a whole translatable text, so a translation must cover both.
  return wxString::Format(hw.porton[port] ? tr("Port out %s") : tr("(Port out %s)"), name);
}

wxString soundfontLabel() {
  const TavuMateriel& hw = hardwareDocument();
  const wxString file = hw.bassmidisf2.empty() ? wxString("Dozidariv Ozeri") : fileTitle(hw.bassmidisf2);
  return wxString::Format(hw.porton[kSynthPort] ? "SF2 %s" : "( SF2 %s)", file);
}

wxString vstiLabel(int slot) {
  const TavuMateriel& hw = hardwareDocument();
  if (!inTable(hw.vsti, slot) || hw.vsti[slot].empty()) return wxString::Format(tr("VSTi %d"), slot + 1);
  // VSTi slots use consecutive output ports from kFirstVstPort on: slot 1 is switched by
  // porton[kFirstVstPort + 1].
  return wxString::Format(hw.porton[kFirstVstPort + slot] ? "VSTi %s" : "( VSTi %s)", fileTitle(hw.vsti[slot]));
}

wxString audioInterfaceLabel() {
  wxString name;
  if (deviceName(getAsioDeviceName, hardwareDocument().bassasio, name))
    return wxString::Format(tr("Interface audio %s"), name);
  return tr("Interface audio non ASIO");
}

// The pointer to member picks which of the solution's file paths to show, so the four document
// roots share this code. Empty while there is no solution.
wxString rootLabel(std::string TavuSolution::*file) {
  const TavuSolution* solution = currentSolution;
  return solution ? fileTitle(solution->*file) : wxString();
}

wxString joystickAxisLabel(int axis) {
  static const char* const axes[] = {"axe X", "axe Y", "axe Z", "axe U", "axe V", "axe Rudder"};
  // Brings any number into 0 to 5, negatives included, since % keeps the sign of its left operand:
  // 7 gives 1, "axe Y", and -1 gives -1 + 6 = 5, "axe Rudder".
  return tr(axes[(axis % 6 + 6) % 6]);
}

// Kinds whose label is read from the record, which makeTreeItemLabel refuses when null. The range
// relies on the order of the kind constants: a new kind that dereferences its record must fall
// inside it or be added here.
bool showsRecord(int kind) {
  return (kind >= kindSlider && kind <= kindScoreEvent) || kind == kindNamedProgrammeSet || kind == kindShortcut;
}
}  // namespace

wxString makeTreeItemLabel(const void* record, std::intptr_t index, int kind, int extra) {
  if (showsRecord(kind) && !record) return {};
  switch (kind) {
    case kindSlider:
      return recordName<SliderRecord>(record, kind);
    case kindProcessor: {
      const auto* processor = static_cast<const ProcessorRecord*>(record);
      return switchedOff(nameOr(processor->name, kind), processor->actif);
    }
    case kindBalance: {
      const auto* balance = static_cast<const BalanceRecord*>(record);
      return switchedOff(nameOr(balance->name, kind), balance->actif);
    }
    case kindProgramme:
      return recordName<ProgrammeRecord>(record, kind);
    // The start-up setting is recognised by its address, so this test must come before the general
    // one, which would show its name.
    case kindSetting:
      // The user's start-up setting is one of a kind, named by its place.
      if (record == &labelUserDocument().tuning) return tr("Reglages au demarrage");
      return recordName<Tuning>(record, kind);
    case kindNote:
      return noteLabel(*static_cast<const NoteRecord*>(record));
    case kindChord:
    case kindOwnedChord:
      return chordLabel(*static_cast<const ChordRecord*>(record), kind);
    case kindSelector:
      return selectorLabel(*static_cast<const Selecteur*>(record));
    case kindMapping:
      return recordName<MappingRecord>(record, kind);
    case kindSequence:
      return recordName<SequenceRecord>(record, kind);
    case kindCell:
      return recordName<CellRecord>(record, kind);
    case kindStyle:
      return recordName<StyleRecord>(record, kind);
    case kindSystem:
      return recordName<SystemRecord>(record, kind);
    case kindScoreEvent:
      // A fresh object reads the current notation and transposition, so it needs no update(). It
      // also keeps nothing for the next label; long batches are better served by one kept object.
      return ScoreTreeLabels().event(*static_cast<const ScoreEvent*>(record));
    case kindNamedProgrammeSet:
      return recordName<ProgrammeSet>(record, kind);
    case kindSliderFolder:
    case kindProcessorFolder:
    case kindBalanceFolder:
    case kindProgrammeSetFolder:
    case kindNoteFolder:
    case kindChordFolder:
    case kindSequenceFolder:
    case kindMappingFolder:
    case kindCellFolder:
    case kindStyleFolder:
    case kindSystemFolder:
    case kindMeasureFolder:
    case kindPresetFolder:
    case kindComputerKeyboard:
      return tr(treeItemKindInfo(kind).word);
    // Here index carries the address of the measure's system as an integer and extra the measure's
    // number within it; record is not used. A zero index gives an empty text.
    case kindMeasure: {
      const auto* system = reinterpret_cast<const SystemRecord*>(index);
      return system ? ScoreTreeLabels().measure(*system, extra) : wxString();
    }
    case kindHardwareRoot:
      return rootLabel(&TavuSolution::filehardware);
    case kindUserRoot:
      return rootLabel(&TavuSolution::fileuser);
    case kindTranslatorRoot:
      return rootLabel(&TavuSolution::filemapper);
    case kindScoreRoot:
      return rootLabel(&TavuSolution::filescore);
    case kindMidiInPort:
      return midiInPortLabel(extra);
    case kindJoystickAxis:
      return joystickAxisLabel(extra);
    case kindMidiOutPort:
      return midiOutPortLabel(extra);
    case kindSoundfontSynth:
      return soundfontLabel();
    case kindVstiSlot:
      return vstiLabel(extra);
    case kindAudioInstrument:
      return tr(hardwareDocument().porton[kAudioInstrumentPort] ? "Instrument audio" : "(Instrument audio)");
    case kindAudioInterface:
      return audioInterfaceLabel();
    case kindShortcut:
      return shortcutLabel(*static_cast<const ShortcutRecord*>(record));
    default:
      return {};
  }
}

/*
 * Compares records member by member and builds filled ones for the document tests. Each expectSame
 * overload checks its plain fields as one tuple and hands nested records and lists to further
 * overloads, with expectSameList walking the entries. The builders nest in the same way, from
 * notes to chords to whole sequences, and take seeds so that entries of a list differ. The two
 * halves belong together: a new stored field has to be added to its comparison and given a value
 * in its builder, or its loss in a round trip goes unnoticed.
 */
#pragma once
// Comparisons of the fields that documents store, and records with every
// one of them away from its default.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/records/processor_balance.h"
#include "engine/records/selecteur.h"
#include "engine/records/shortcut.h"

// The tuple holds references into the record, so it must not outlive the record it was made from.
inline auto storedOf(const NoteRecord& n) {
  return std::tie(n.pitch, n.velocitycurve, n.start, n.end, n.signe, n.colour, n.params);
}
// The numerators are copied into a vector so that they compare element by element. That is why
// this tuple holds values instead of the references the other overloads return.
inline auto storedOf(const TempoRecord& t) {
  return std::make_tuple(t.actif, t.display, t.min, t.max, t.gap, t.denominateur,
                         std::vector<int>(std::begin(t.numerateur), std::end(t.numerateur)));
}
inline auto storedOf(const ProgrammeRecord& p) {
  return std::tie(p.name, p.chan, p.extension, p.equalizer, p.compressor, p.sysex, p.sysexUnresolved, p.portsysex,
                  p.prog, p.bank, p.vol, p.volumetrack, p.pan, p.chorus, p.reverb, p.data1, p.data2, p.portrestriction,
                  p.bendrange);
}

// Declared ahead because the two depend on each other: the overloads below call it for their
// lists, and its body calls them for the entries.
template <typename List>
void expectSameList(const List& a, const List& b);

inline void expectSame(const NoteRecord& a, const NoteRecord& b) { EXPECT_EQ(storedOf(a), storedOf(b)); }
inline void expectSame(const ProgrammeRecord& a, const ProgrammeRecord& b) { EXPECT_EQ(storedOf(a), storedOf(b)); }

inline void expectSame(const Tuning& a, const Tuning& b) {
  EXPECT_EQ(std::tie(a.name, a.resetallcontroller, a.volumetrack, a.keyboardBitmap, a.keyboardBitmapUnresolved,
                     a.keyboardText, a.keyboardX, a.keyboardY, a.playbackFile, a.playbackFileUnresolved, a.playbackType,
                     a.playbackUseTempo, a.playbackVolume, a.playbackForwardMidi),
            std::tie(b.name, b.resetallcontroller, b.volumetrack, b.keyboardBitmap, b.keyboardBitmapUnresolved,
                     b.keyboardText, b.keyboardX, b.keyboardY, b.playbackFile, b.playbackFileUnresolved, b.playbackType,
                     b.playbackUseTempo, b.playbackVolume, b.playbackForwardMidi));
  EXPECT_EQ(storedOf(a.tempo), storedOf(b.tempo));
  // The name and the programmes are compared singly and not through the ProgrammeSet overload,
  // which would compare isPreset as well.
  EXPECT_EQ(a.listechantuning.name, b.listechantuning.name);
  expectSameList(a.listechantuning.programme, b.listechantuning.programme);
}

inline void expectSame(const ChordRecord& a, const ChordRecord& b) {
  EXPECT_EQ(std::tie(a.name, a.modeselecteur, a.actionselecteur, a.params),
            std::tie(b.name, b.modeselecteur, b.actionselecteur, b.params));
  expectSameList(a.listenote, b.listenote);
  expectSame(a.tuning, b.tuning);
}

inline void expectSame(const Selecteur& a, const Selecteur& b) {
  EXPECT_EQ(std::tie(a.name, a.actif, a.midithru, a.params), std::tie(b.name, b.actif, b.midithru, b.params));
  expectSame(a.note, b.note);
  expectSameList(a.listechord, b.listechord);
}

// Shared by sequences and mappings, which use the same names for these members. Fields that only
// one of them has are compared by its own overload.
template <typename Triggered>
void expectSameTriggered(const Triggered& a, const Triggered& b) {
  EXPECT_EQ(std::tie(a.name, a.params), std::tie(b.name, b.params));
  expectSameList(a.listechord, b.listechord);
  expectSame(a.selecteur, b.selecteur);
  expectSame(a.tuning, b.tuning);
}

inline void expectSame(const SequenceRecord& a, const SequenceRecord& b) {
  EXPECT_EQ(std::tie(a.raz, a.defaut, a.global), std::tie(b.raz, b.defaut, b.global));
  expectSameTriggered(a, b);
}
inline void expectSame(const MappingRecord& a, const MappingRecord& b) { expectSameTriggered(a, b); }

inline void expectSame(const SliderRecord& a, const SliderRecord& b) {
  EXPECT_EQ(std::tie(a.name, a.x, a.y), std::tie(b.name, b.x, b.y));
}
inline void expectSame(const ProgrammeSet& a, const ProgrammeSet& b) {
  EXPECT_EQ(std::tie(a.name, a.isPreset), std::tie(b.name, b.isPreset));
  expectSameList(a.programme, b.programme);
}
inline void expectSame(const ProcessorRecord& a, const ProcessorRecord& b) {
  // One field list serves both sides, so the two tuples can't drift apart when a field is added.
  auto stored = [](const ProcessorRecord& p) {
    return std::tie(p.name, p.actif, p.port, p.type, p.chan, p.data1, p.data2, p.pitchminmax, p.cancel, p.slider,
                    p.slidermaster, p.autoadjust, p.chandest, p.typedest, p.data1dest, p.data2dest, p.nrfx1, p.nrfx2,
                    p.nrfx3);
  };
  EXPECT_EQ(stored(a), stored(b));
}
inline void expectSame(const BalanceRecord& a, const BalanceRecord& b) {
  EXPECT_EQ(std::tie(a.name, a.actif, a.chan, a.minimum, a.maximum),
            std::tie(b.name, b.actif, b.chan, b.minimum, b.maximum));
}
inline void expectSame(const ShortcutRecord& a, const ShortcutRecord& b) {
  EXPECT_EQ(std::tie(a.key, a.modifier, a.pitch, a.velo, a.shiftlockpitch, a.shiftlockvelo),
            std::tie(b.key, b.modifier, b.pitch, b.velo, b.shiftlockpitch, b.shiftlockvelo));
}

template <typename List>
void expectSameList(const List& a, const List& b) {
  // A failed assertion leaves only this function, and the caller goes on with its other fields. It
  // has to come first, because the loop takes its bound from a alone and would otherwise read past
  // the end of a shorter b.
  ASSERT_EQ(a.count(), b.count());
  for (int i = 0; i < a.count(); ++i) {
    // The traces stack up for nested lists, so a wrong note is reported with its own index and
    // that of the chord around it.
    SCOPED_TRACE("entry " + std::to_string(i));
    expectSame(*a.at(i), *b.at(i));
  }
}

// Seed 45 gives volume 85 and channel 13. Volumes stay within 80 to 119 and channels within 0 to
// 15 for any seed that isn't negative.
inline ItemParams fullParams(int seed) {
  ItemParams params;
  params.vol.own = 80 + seed % 40;
  params.chan.own = seed % 16;
  params.randomvol.own = 5;
  params.randomdelay.own = 7;
  params.track.own = 2;
  return params;
}

// Seed 9 gives pitch 29 and end 489. Pitches run from 20 to 119, and the end stays after the start
// at 120 for seeds from 0 up.
inline NoteRecord fullNote(int seed) {
  NoteRecord note;
  note.pitch = 20 + seed % 100;
  note.velocitycurve = 2;
  note.start = 120;
  note.end = 480 + seed;
  note.signe = 1;
  note.colour = 5;
  note.params = fullParams(seed);
  return note;
}

// The file fields and the playback of a tuning, set to files of `folder`
// (which must exist there: they are read as must-exist paths).
template <typename Folder>
void setTuningFiles(Tuning& tuning, const Folder& folder) {
  tuning.keyboardBitmap = folder.file("kb.png");
  tuning.playbackFile = folder.file("song.mid");
  tuning.playbackType = 1;
  tuning.playbackUseTempo = 0;
  tuning.playbackVolume = 100;
  tuning.playbackForwardMidi = 0;
  tuning.listechantuning.isPreset = 1;
  tuning.listechantuning.name = "set";
  // The first programme must already exist, as the pointer is used unchecked. Call this on a
  // tuning whose set has been filled, such as the one from fullTuning.
  ProgrammeRecord* first = tuning.listechantuning.programme.at(0);
  first->sysex = folder.file("init.syx");
  first->portsysex = 3;
}

// Every stored field but the files away from its default, the programme set
// full.
inline Tuning fullTuning() {
  Tuning tuning;
  // The accented letter, angle brackets, ampersand and quotes all need correct encoding or
  // escaping to come back unchanged from XML.
  tuning.name = "réglage <1> & \"2\"";
  tuning.resetallcontroller = 1;
  tuning.volumetrack = 90;
  tuning.keyboardText = "clavier";
  // Negative on purpose, so that the sign has to survive as well.
  tuning.keyboardX = -3;
  tuning.keyboardY = 12;
  tuning.tempo.actif = 1;
  tuning.tempo.display = 0;
  tuning.tempo.min = 400;
  tuning.tempo.max = 700;
  tuning.tempo.gap = 15;
  tuning.tempo.denominateur = 8;
  tuning.tempo.numerateur[0] = 3;
  tuning.tempo.numerateur[1] = 2;
  tuning.tempo.numerateur[2] = 2;
  for (int i = 0; i < ProgrammeList::kCapacity; ++i) {
    // With no record to insert, the list returns the new entry and the fields are set in place.
    ProgrammeRecord* p = tuning.listechantuning.programme.insert(nullptr, -1);
    p->name = "prog " + std::to_string(i);
    p->chan = i % 16;
    p->extension = 2;
    p->equalizer = 1;
    p->compressor = 0;
    p->prog = i;
    p->bank = 3;
    p->vol = 100;
    p->volumetrack = 70;
    p->pan = 10;
    p->chorus = 20;
    p->reverb = 30;
    // Each slot has its own value, 10 to 15 in data1 and 100 to 105 in data2, so swapped arrays or
    // shifted slots are noticed.
    for (int k = 0; k < 6; ++k) {
      p->data1[k] = 10 + k;
      p->data2[k] = 100 + k;
    }
    // Alternating 0 and 1 makes a shift by one slot visible.
    for (int k = 0; k < 12; ++k) p->portrestriction[k] = k % 2;
    p->bendrange = 12;
  }
  return tuning;
}

// Consecutive seeds keep the notes apart: seed 3 with two notes gives pitches 23 and 24, ending at
// 483 and 484.
inline ChordRecord fullChord(int seed, int notes) {
  ChordRecord chord;
  chord.name = "chord " + std::to_string(seed);
  for (int i = 0; i < notes; ++i) {
    NoteRecord note = fullNote(seed + i);
    chord.listenote.insert(&note, -1);
  }
  chord.tuning.name = "t" + std::to_string(seed);
  chord.params = fullParams(seed);
  chord.modeselecteur = 2;
  chord.actionselecteur = 1;
  return chord;
}

// Expects an empty list, since it adds a full capacity of chords. The index is the seed, so each
// chord carries its position in its name.
template <typename List>
void fillChords(List& list, int notesEach) {
  for (int i = 0; i < List::kCapacity; ++i) {
    ChordRecord chord = fullChord(i, notesEach);
    list.insert(&chord, -1);
  }
}

inline Selecteur fullSelecteur() {
  Selecteur selecteur;
  selecteur.name = "sel";
  selecteur.note = fullNote(9);
  selecteur.midithru = 1;
  selecteur.actif = 0;
  selecteur.params = fullParams(4);
  fillChords(selecteur.listechord, 1);
  return selecteur;
}

// Leaves the file fields of the tuning unset; a test that has a folder with those files adds them
// through setTuningFiles.
template <typename Triggered>
Triggered fullTriggered(int chordNotes) {
  Triggered item;
  item.name = "item";
  fillChords(item.listechord, chordNotes);
  item.selecteur = fullSelecteur();
  item.tuning = fullTuning();
  item.params = fullParams(1);
  return item;
}

// The three fields that a mapping lacks are set here, after the shared builder has filled the
// rest.
inline SequenceRecord fullSequence(int chordNotes) {
  auto sequence = fullTriggered<SequenceRecord>(chordNotes);
  sequence.raz = 0;
  sequence.defaut = 1;
  sequence.global = 5;
  return sequence;
}

/*
 * Checks the defaults, copies and in-place assignments of the note, chord, selector, programme,
 * tempo and hardware records. The clone functions share one convention: a null source gives a
 * record with defaults, any other source a copy that shares no nested entries with it. The assign
 * functions replace the content of an existing record and may leave some of its fields alone. The
 * tempo tests follow how analyseMeasure derives the beat from the numerators and the denominator,
 * and when cloning or copying runs that step again.
 */
#include <gtest/gtest.h>

#include "engine/records/curves_programmes.h"
#include "engine/records/materiel.h"
#include "engine/records/selecteur.h"
#include "engine/records/shortcut.h"
#include "engine/records/tuning.h"

namespace {
// The pairs are matched in member order, so adding or moving a member of ItemParams changes what
// this line compares. The second pair alone starts at 64 instead of 0, and the second half of each
// pair is -1.
void expectDefaultParams(const ItemParams& params) {
  EXPECT_EQ(params, (ItemParams{{0, -1}, {64, -1}, {0, -1}, {0, -1}, {0, -1}}));
}

// Values at several depths derive from the base, so a test can tell which chord a nested value
// came from: base 60 gives pitches 60, 61 and 62, programme 60 and the name "chord 60".
ChordRecord populatedChord(int base) {
  ChordRecord chord;
  chord.name = "chord " + std::to_string(base);
  for (int i = 0; i < 3; ++i) {
    NoteRecord note;
    note.pitch = base + i;
    note.params.vol.own = 100;
    // The list stores a copy, so the local note may go out of scope after each round.
    chord.listenote.insert(&note, -1);
  }
  chord.tuning.name = "tuning";
  // Inserting null adds a default entry and returns a pointer to it, through which the field is
  // set in the list itself.
  chord.tuning.listechantuning.programme.insert(nullptr, -1)->prog = base;
  chord.tuning.tempo.actif = 1;
  chord.params.chan.own = 3;
  return chord;
}
}  // namespace

TEST(Records, DefaultsOfNotesChordsAndSelectors) {
  auto note = cloneNoteRecord(nullptr);
  EXPECT_EQ(note->pitch, 48);
  EXPECT_EQ(note->start, -1);
  EXPECT_EQ(note->end, 0);
  EXPECT_EQ(note->velocitycurve, -1);
  EXPECT_EQ(note->signe, -1);
  EXPECT_EQ(note->colour, 0);
  EXPECT_EQ(note->heldVelocity, 64);
  EXPECT_EQ(note->heldChannel, -1);
  EXPECT_EQ(note->heldPitch, -1);
  expectDefaultParams(note->params);

  auto chord = cloneChordRecord(nullptr);
  EXPECT_EQ(chord->listenote.count(), 0);
  EXPECT_EQ(chord->modeselecteur, 0);
  EXPECT_EQ(chord->actionselecteur, 3);
  EXPECT_EQ(chord->playing, 0);
  EXPECT_EQ(chord->tuning.listechantuning.programme.count(), 0);
  expectDefaultParams(chord->params);

  auto selecteur = cloneSelecteur(nullptr);
  // A note inside a selector starts with pitch -1, not the 48 of a note made on its own. Sequences
  // and mappings contain a selector and show the same value below.
  EXPECT_EQ(selecteur->note.pitch, -1);
  EXPECT_EQ(selecteur->listechord.count(), 0);
  EXPECT_EQ(selecteur->actif, 1);
  EXPECT_EQ(selecteur->midithru, 0);

  auto sequence = cloneSequenceRecord(nullptr);
  EXPECT_EQ(sequence->global, -1);
  EXPECT_EQ(sequence->cursor, -1);
  EXPECT_EQ(sequence->raz, 1);
  EXPECT_EQ(sequence->defaut, 0);
  EXPECT_EQ(sequence->selecteur.note.pitch, -1);

  auto mapping = cloneMappingRecord(nullptr);
  EXPECT_EQ(mapping->chordBase, 0);
  EXPECT_EQ(mapping->chordIndex, -1);
  EXPECT_EQ(mapping->selecteur.note.pitch, -1);

  auto shortcut = cloneShortcutRecord(nullptr);
  EXPECT_EQ(shortcut->key, -1);
  EXPECT_EQ(shortcut->modifier, -1);
  EXPECT_EQ(shortcut->pitch, -1);
  EXPECT_EQ(shortcut->velo, 64);
  EXPECT_EQ(shortcut->shiftlockpitch, SHIFT_LOCK_NONE);
  EXPECT_EQ(shortcut->shiftlockvelo, SHIFT_LOCK_NONE);
}

// For these fields -1 stands for a value that is not sent, which keeps it distinct from 0, a value
// that can be sent. The equalizer and compressor use -2 instead, so a shared check for -1 would
// miss them.
TEST(Records, ADefaultProgrammeSendsNothingAndADefaultCurveIsTheIdentity) {
  auto programme = cloneProgrammeRecord(nullptr);
  for (int value : {programme->extension, programme->vol, programme->volumetrack, programme->prog, programme->pan,
                    programme->chorus, programme->reverb, programme->bendrange, programme->bank})
    EXPECT_EQ(value, -1);
  EXPECT_EQ(programme->equalizer, -2);
  EXPECT_EQ(programme->compressor, -2);
  for (int restriction : programme->portrestriction) EXPECT_EQ(restriction, -1);
  for (int slot : programme->data1) EXPECT_EQ(slot, kNoControlChange);
  EXPECT_TRUE(programme->sysex.empty());

  auto curve = cloneSliderRecord(nullptr);
  // The nine points run from 0 to 128 in steps of 16 with x equal to y, so the last point lies one
  // above the highest MIDI value, 127.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(curve->x[i], 16 * i);
    EXPECT_EQ(curve->y[i], 16 * i);
  }

  auto processor = cloneProcessorRecord(nullptr);
  EXPECT_EQ(processor->actif, 1);
  EXPECT_EQ(processor->autoadjust, 1);
  EXPECT_EQ(processor->nrfx3, -1);
  auto balance = cloneBalanceRecord(nullptr);
  EXPECT_EQ(balance->chan, -1);
  EXPECT_EQ(balance->minimum[60], 1);
  EXPECT_EQ(balance->maximum[127], 126);
}

// Playing state, held channels and a sequence's cursor travel with a clone. The chord index of a
// mapping is the exception and goes back to -1, while its chordBase is kept.
TEST(Records, ClonesCopyRuntimeStateExceptAMappingsChordIndex) {
  ChordRecord chord = populatedChord(60);
  chord.playing = 1;
  chord.listenote.at(0)->heldChannel = 5;
  auto clone = cloneChordRecord(&chord);
  EXPECT_EQ(clone->playing, 1);
  EXPECT_EQ(clone->listenote.at(0)->heldChannel, 5);

  MappingRecord mapping;
  mapping.chordIndex = 2;
  mapping.chordBase = 7;
  mapping.listechord.insert(&chord, -1);
  auto mappingClone = cloneMappingRecord(&mapping);
  EXPECT_EQ(mappingClone->chordIndex, -1);
  EXPECT_EQ(mappingClone->chordBase, 7);
  MappingList mappings;
  mappings.insert(&mapping, -1);
  MappingList copied(mappings);
  // A mapping that goes through a list insert and a list copy also ends with -1, so the reset is
  // not limited to direct calls of the clone function.
  EXPECT_EQ(copied.at(0)->chordIndex, -1);

  SequenceRecord sequence;
  sequence.global = 2;
  sequence.cursor = 1;
  auto sequenceClone = cloneSequenceRecord(&sequence);
  EXPECT_EQ(sequenceClone->global, 2);
  EXPECT_EQ(sequenceClone->cursor, 1);
}

TEST(Records, AssignsReplaceContentInPlace) {
  // The held channel and pitch belong to the note being assigned to and must survive, even though
  // the source has other values. The held velocity is not protected and becomes 33.
  NoteRecord held;
  held.heldChannel = 4;
  held.heldPitch = 61;
  NoteRecord source;
  source.pitch = 70;
  source.heldChannel = 9;
  source.heldPitch = 99;
  source.heldVelocity = 33;
  source.params.track.own = 2;
  assignNoteRecord(&held, &source);
  EXPECT_EQ(held.pitch, 70);
  EXPECT_EQ(held.heldVelocity, 33);
  EXPECT_EQ(held.params.track.own, 2);
  EXPECT_EQ(held.heldChannel, 4);
  EXPECT_EQ(held.heldPitch, 61);
  // Either pointer may be null. Nothing is compared afterwards; the calls only have to return.
  assignNoteRecord(nullptr, &source);
  assignNoteRecord(&held, nullptr);

  Selecteur target;
  // The target starts with one chord and the source has two, so a final count of 2 proves that the
  // list is replaced and not extended.
  target.listechord.insert(nullptr, -1);
  Selecteur copied;
  copied.actif = 0;
  copied.midithru = 1;
  copied.note.pitch = 62;
  copied.listechord.insert(nullptr, -1)->modeselecteur = 2;
  copied.listechord.insert(nullptr, -1);
  Selecteur* address = &target;
  assignSelecteur(&target, &copied);
  EXPECT_EQ(address, &target);
  EXPECT_EQ(target.actif, 0);
  EXPECT_EQ(target.midithru, 1);
  EXPECT_EQ(target.note.pitch, 62);
  ASSERT_EQ(target.listechord.count(), 2);
  EXPECT_EQ(target.listechord.at(0)->modeselecteur, 2);
  // The chords are copies; otherwise two selectors would own the same entry.
  EXPECT_NE(target.listechord.at(0), copied.listechord.at(0));

  // Assigning a programme set replaces its programmes but keeps the target's name and preset flag.
  ProgrammeSet named;
  named.name = "kept";
  named.isPreset = 1;
  ProgrammeSet other;
  other.name = "other";
  insertProgrammeRecord(other, nullptr, -1)->prog = 12;
  assignProgrammeSet(&named, &other);
  EXPECT_EQ(named.name, "kept");
  EXPECT_EQ(named.isPreset, 1);
  ASSERT_EQ(named.programme.count(), 1);
  EXPECT_EQ(named.programme.at(0)->prog, 12);
}

// The expected beat lengths fit 96 divided by the denominator: 24 for quarters, 12 for eighths. In
// the 6/8, 9/8 and 12/8 rows three eighths form one beat, so 6/8 has length 3 * 12 = 36 and 6 / 3
// = 2 beats. The other rows count each unit as a beat: 3+2+2 over 8 gives seven beats of 12, and
// 6/4 gives six of 24.
TEST(TempoRecord, AnalyseMeasureFindsTheBeat) {
  struct Case {
    // Unused numerators are 0 and add nothing to the sum. The last row has a denominator of 0,
    // which must give a beat length of 0 instead of a division by zero.
    int numerators[3], denominator;
    int beatLength, beats, simple, sum;
  } cases[] = {
      {{6, 0, 0}, 8, 36, 2, 0, 6}, {{9, 0, 0}, 8, 36, 3, 0, 9}, {{12, 0, 0}, 8, 36, 4, 0, 12},
      {{3, 0, 0}, 4, 24, 3, 1, 3}, {{4, 0, 0}, 4, 24, 4, 1, 4}, {{3, 2, 2}, 8, 12, 7, 1, 7},
      {{6, 0, 0}, 4, 24, 6, 1, 6}, {{5, 0, 0}, 8, 12, 5, 1, 5}, {{4, 0, 0}, 0, 0, 4, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerators[0] << "+" << c.numerators[1] << "+" << c.numerators[2] << "/"
                                    << c.denominator);
    TempoRecord tempo;
    // Without this, analyseMeasure would leave the derived fields untouched.
    tempo.actif = 1;
    tempo.denominateur = c.denominator;
    for (int i = 0; i < 3; ++i) tempo.numerateur[i] = c.numerators[i];
    analyseMeasure(tempo);
    EXPECT_EQ(tempo.beatLength, c.beatLength);
    EXPECT_EQ(tempo.beatsPerMeasure, c.beats);
    EXPECT_EQ(tempo.simpleMeter, c.simple);
    EXPECT_EQ(tempo.numeratorSum, c.sum);
    // The shown values follow the measure because display keeps its default; with display at 0 the
    // shown numerator is 0, as a later test checks.
    EXPECT_EQ(tempo.shownNumerator, c.sum);
    EXPECT_EQ(tempo.shownDenominator, c.denominator);
  }
}

TEST(TempoRecord, AnInactiveRecordIsLeftAloneAndClonesAreAnalysed) {
  TempoRecord inactive;
  analyseMeasure(inactive);
  EXPECT_EQ(inactive.beatLength, 0);
  EXPECT_EQ(inactive.numeratorSum, 0);

  TempoRecord source;
  source.actif = 1;
  source.display = 0;
  source.numerateur[0] = 6;
  source.denominateur = 8;
  source.min = 400;
  source.max = 600;
  // The source was never analysed, so the beat found in the clone must have been derived while
  // cloning.
  auto clone = cloneTempoRecord(&source);
  EXPECT_EQ(clone->beatLength, 36);
  EXPECT_EQ(clone->beatsPerMeasure, 2);
  EXPECT_EQ(clone->shownNumerator, 0);  // not shown
  EXPECT_EQ(clone->min, 400);
  EXPECT_EQ(clone->max, 600);
  auto defaults = cloneTempoRecord(nullptr);
  // One second per quarter note, which is 60 quarters a minute.
  EXPECT_EQ(defaults->microsecperquarter, 1000000);
  EXPECT_EQ(defaults->gap, 20);
  EXPECT_EQ(defaults->numerateur[0], 4);
}

// A plain copy takes the derived fields as they are, whereas a clone derives them anew and depends
// on actif. The same inactive record therefore gives a beat length of 36 when copied and 0 when
// cloned.
TEST(TempoRecord, ACopyIsWholeAndCopyMeasureDerivesTheBeatAgain) {
  // What the compiler leaves in an inactive record: a 6/8 beat.
  TempoRecord compiled;
  compiled.actif = 1;
  compiled.numerateur[0] = 6;
  compiled.denominateur = 8;
  analyseMeasure(compiled);
  // The record has to be active while it is analysed; switching it off afterwards leaves the
  // derived beat in place.
  compiled.actif = 0;
  TempoRecord copy = compiled;
  EXPECT_EQ(copy.beatLength, 36);
  EXPECT_EQ(copy.beatsPerMeasure, 2);
  // Clearing the copy first shows that the assignment, and not the earlier construction, supplies
  // the values.
  copy = TempoRecord{};
  copy = compiled;
  EXPECT_EQ(copy.simpleMeter, 0);
  EXPECT_EQ(cloneTempoRecord(&compiled)->beatLength, 0) << "a clone of an inactive record derives nothing";

  TempoRecord destination;
  // A value that neither measure here would produce, so any write to the count would be noticed.
  destination.numeratorCount = 5;
  copyMeasure(destination, compiled);
  EXPECT_EQ(destination.beatLength, 36);
  EXPECT_EQ(destination.numeratorCount, 5) << "inactive: left as it was";
  TempoRecord additive;
  additive.actif = 1;
  additive.denominateur = 8;
  additive.numerateur[0] = 3;
  additive.numerateur[1] = 2;
  additive.numerateur[2] = 2;
  // With an active source the count is written too: three numerators in use, adding up to seven
  // beats of length 12.
  copyMeasure(destination, additive);
  EXPECT_EQ(destination.numeratorCount, 3);
  EXPECT_EQ(destination.beatLength, 12);
  EXPECT_EQ(destination.beatsPerMeasure, 7);
}

TEST(Materiel, DefaultRecord) {
  auto hardware = cloneMateriel(nullptr);
  // The loop stops at 5 because input slot 5 starts at 0, not at -2.
  for (int port = 0; port < 5; ++port) EXPECT_EQ(hardware->midiInDevice[port], -2);
  EXPECT_EQ(hardware->midiInDevice[5], 0);
  for (int port = 0; port < kOutputPorts; ++port) {
    EXPECT_EQ(hardware->midiOutDevice[port], -1);
    // Output port 6 is the one port that starts switched off.
    EXPECT_EQ(hardware->porton[port], port == 6 ? 0 : 1) << port;
    EXPECT_EQ(hardware->vol[port], 100);
    EXPECT_EQ(hardware->chanport[port][15], 1);
  }
  for (int channel = 0; channel < 16; ++channel) EXPECT_EQ(hardware->thru[channel], 2);
  EXPECT_EQ(hardware->fileout, "audio.wav");
  EXPECT_EQ(hardware->clockresolution, 5);
  EXPECT_EQ(hardware->bassasio, -2);
  EXPECT_EQ(hardware->joyVeloAxis[1], 5);
  EXPECT_EQ(hardware->joyMaxData2[11], 127);
  EXPECT_EQ(hardware->vstdelayon[4], 1000);
  EXPECT_EQ(hardware->shortcuts.count(), 0);
  EXPECT_EQ(hardware->portTunings[11].playbackVolume, 64);
}

// Unlike a score event, a hardware record is cloned together with its runtime fields, such as
// opened devices and the undo counter.
TEST(Materiel, ACloneIsDeepAndKeepsRuntimeFields) {
  TavuMateriel source;
  source.inputMasks[2] = {0x0F, 0x02, 1};
  source.joyVeloAxis[1] = 2;
  source.midiInOpened[0] = 3;
  source.asioDriverInUse = 1;
  source.undoCounter = 17;
  source.vsti[2] = "/plugins/piano.so";
  source.curves.insert(nullptr, -1)->name = "soft";
  source.balanceLists[5].insert(nullptr, -1)->minimum[60] = 20;
  source.inputProcessors.insert(nullptr, -1)->chandest = 9;
  source.shortcuts.insert(nullptr, -1)->key = 65;
  source.portPresets[3].insert(nullptr, -1)->name = "strings";
  source.portTunings[7].listechantuning.programme.insert(nullptr, -1)->prog = 40;

  auto clone = cloneMateriel(&source);
  // Cloning the clone shows that these fields survive a second generation as well.
  auto cloneOfClone = cloneMateriel(clone.get());
  for (const TavuMateriel* copy : {clone.get(), cloneOfClone.get()}) {
    EXPECT_EQ(copy->inputMasks[2].mask, 0x0F);
    EXPECT_EQ(copy->inputMasks[2].maskvalue, 0x02);
    EXPECT_EQ(copy->inputMasks[2].maskthru, 1);
    EXPECT_EQ(copy->joyVeloAxis[1], 2);
    EXPECT_EQ(copy->midiInOpened[0], 3);
    EXPECT_EQ(copy->asioDriverInUse, 1);
    EXPECT_EQ(copy->undoCounter, 17);
  }
  // Changing or freeing the source leaves the clone whole.
  source.curves.at(0)->name = "hard";
  // Each nested list is altered in some way, by a changed field, a removal or a clear, so a list
  // shared with the clone would fail one of the checks below.
  source.balanceLists[5].remove(0);
  source.inputProcessors.at(0)->chandest = 1;
  source.shortcuts.clear();
  source.portPresets[3].remove(0);
  source.portTunings[7].listechantuning.programme.at(0)->prog = 1;
  // Assigning a fresh record discards whatever the source still held, and the clone must not
  // depend on any of it.
  source = TavuMateriel();
  EXPECT_EQ(clone->vsti[2], "/plugins/piano.so");
  EXPECT_EQ(clone->curves.at(0)->name, "soft");
  EXPECT_EQ(clone->balanceLists[5].at(0)->minimum[60], 20);
  EXPECT_EQ(clone->inputProcessors.at(0)->chandest, 9);
  EXPECT_EQ(clone->shortcuts.at(0)->key, 65);
  EXPECT_EQ(clone->portPresets[3].at(0)->name, "strings");
  EXPECT_EQ(clone->portTunings[7].listechantuning.programme.at(0)->prog, 40);
}

TEST(Records, ChordClonesAreDeep) {
  ChordRecord source = populatedChord(60);
  auto clone = cloneChordRecord(&source);
  // The source is altered at each depth after cloning, while the clone must keep its values, such
  // as 60 + 1 = 61 for the second note.
  source.listenote.at(1)->pitch = 0;
  source.tuning.listechantuning.programme.at(0)->prog = 0;
  source.name.clear();
  EXPECT_EQ(clone->name, "chord 60");
  EXPECT_EQ(clone->listenote.at(1)->pitch, 61);
  EXPECT_EQ(clone->listenote.at(1)->params.vol.own, 100);
  EXPECT_EQ(clone->tuning.listechantuning.programme.at(0)->prog, 60);
  EXPECT_EQ(clone->tuning.tempo.actif, 1);
  EXPECT_EQ(clone->params.chan.own, 3);

  // Base 40 gives the target three notes of its own at first, so a pitch of 60 afterwards can only
  // come from the assigned chord.
  ChordRecord target = populatedChord(40);
  ChordRecord* address = &target;
  assignChordRecord(&target, clone.get());
  EXPECT_EQ(address, &target);
  EXPECT_EQ(target.listenote.at(0)->pitch, 60);
  // Assignment copies the notes, so the target and the clone each keep their own.
  EXPECT_NE(target.listenote.at(0), clone->listenote.at(0));
}

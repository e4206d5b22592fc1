/*
 * Builds a user record and preset lists with their fields set, and compares two user records.
 * fullUtilisateur() sets the plain fields, gives each trigger a numbered name, and fills the
 * lists; fullPresetList() serves both its programme sets and the output ports of the hardware
 * record. The comparison gathers plain fields into tuples and colours into text, then leaves
 * triggers, lists and the tuning to the other expectSame and expectSameList overloads. The
 * grouping functions and the builder list the same fields separately, so a new field has to be
 * added to both.
 */
#pragma once
// Records with every field that the user document and the preset lists
// store away from its default, every list full, and the comparisons of
// those fields.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <tuple>

#include "engine/records/utilisateur.h"
#include "tests/documents/stored_fields.h"

// Preset sets are named and hold presets, whose channel fields a preset
// file leaves out: those keep their defaults.
inline PresetList fullPresetList() {
  // Programme i of set s has number (s + i) % 128, so programme 30 of set 5 is 35 and neighbouring
  // sets do not hold the same series.
  PresetList list;
  for (int s = 0; s < PresetList::kCapacity; ++s) {
    ProgrammeSet* set = list.insert(nullptr, -1);
    set->name = "préréglage <" + std::to_string(s) + ">";
    set->isPreset = 1;
    for (int i = 0; i < ProgrammeList::kCapacity; ++i) {
      ProgrammeRecord* p = set->programme.insert(nullptr, -1);
      p->name = "prog " + std::to_string(i);
      p->isPreset = 1;
      p->prog = (s + i) % 128;
      p->bank = s;
      p->vol = 100;
      p->volumetrack = 70;
      p->pan = i;
      p->chorus = 20;
      p->reverb = 30;
      // One controller slot and one port are set per programme, and they move with i: programme 31
      // uses slot 1 and port 7. Over the whole list each of the 6 slots and 12 ports is used.
      p->data1[i % 6] = 7;
      p->data2[i % 6] = 99;
      p->portrestriction[i % 12] = 1;
      p->bendrange = 2;
    }
  }
  return list;
}

// Returns the volumes by value, so the tuple in miscOf() owns them.
inline std::array<int, 16> volumesOf(const TavuUtilisateur& user) {
  std::array<int, 16> volumes{};
  for (int i = 0; i < 16; ++i) volumes[i] = user.trackVolume[i];
  return volumes;
}

// Uses make_tuple, not tie: the int conversions and the array from volumesOf() are temporaries, to
// which a tuple of references could not be bound.
inline auto miscOf(const TavuUtilisateur& u) {
  return std::make_tuple(u.language, u.nomnote, u.compenschord, u.zeroalea, u.offsetprog, u.relativepath, u.finetune,
                         u.compressor, int(u.transpose), u.resetmixer, u.resettranspose, u.transposeselecteur,
                         u.offdelay, u.params, int(u.maitre), u.volumetempo, volumesOf(u));
}

inline auto scoreOf(const TavuUtilisateur& u) {
  return std::make_tuple(u.switchMode, u.offselecteur, u.displaychord, u.displaychordname, u.noteononly,
                         u.playtextvolume, u.playpedal, u.playchord, u.offoff, u.unitperline, u.lineperpage,
                         u.displayvoice, u.displaysynthesis, u.displaytext, u.displaypitch, u.synthesisgraphical,
                         u.shortbeat, u.voicegraphical, u.proportionality, u.group, u.mindelay, u.fontsizesong,
                         u.fontsizeinfo, u.fontsizenote);
}

// As CSS text, which reads better in a failure.
inline std::array<std::string, 14> coloursOf(const TavuUtilisateur& u) {
  // An entry missing from this list would leave an empty string on both sides and compare equal,
  // so the list has to name all 14 colours.
  return {colourToString(u.colourtext),      colourToString(u.colourbackground), colourToString(u.colourbar),
          colourToString(u.coloursystembar), colourToString(u.colourbeat),       colourToString(u.colourline),
          colourToString(u.colourinactive),  colourToString(u.colouractive),     colourToString(u.colourhightlight),
          colourToString(u.colourtone),      colourToString(u.colourvoice[0]),   colourToString(u.colourvoice[1]),
          colourToString(u.colourvoice[2]),  colourToString(u.colourvoice[3])};
}

inline void expectSame(const TavuUtilisateur& a, const TavuUtilisateur& b) {
  EXPECT_EQ(miscOf(a), miscOf(b));
  EXPECT_EQ(scoreOf(a), scoreOf(b));
  EXPECT_EQ(coloursOf(a), coloursOf(b));
  // Walks the four named triggers through pointers to members, so the same member is taken from
  // both records.
  for (auto member : {&TavuUtilisateur::taptempo, &TavuUtilisateur::transposedown, &TavuUtilisateur::transposeup,
                      &TavuUtilisateur::allnoteoff})
    expectSame(a.*member, b.*member);
  for (int v = 0; v < 4; ++v) expectSame(a.voice[v], b.voice[v]);
  for (int n = 0; n < 9; ++n) expectSame(a.move[n], b.move[n]);
  expectSameList(a.curves, b.curves);
  expectSameList(a.listesequence, b.listesequence);
  expectSameList(a.listemapping, b.listemapping);
  expectSameList(a.progs, b.progs);
  expectSame(a.tuning, b.tuning);
}

// Gives a trigger a name, note and chord of its own number. The callers use 1 to 3, 10 to 13 and
// 20 to 28, so triggers read back in each other's place differ.
inline Selecteur numberedSelecteur(int seed) {
  Selecteur selecteur;
  selecteur.name = "déclencheur " + std::to_string(seed);
  selecteur.note = fullNote(seed);
  selecteur.midithru = 1;
  selecteur.actif = 0;
  selecteur.params = fullParams(seed);
  ChordRecord chord = fullChord(seed, 2);
  selecteur.listechord.insert(&chord, -1);
  return selecteur;
}

// Every stored field away from its default and every list full; the first
// trigger, sequence and mapping hold full lists of their own. The tuning
// names no file.
inline std::unique_ptr<TavuUtilisateur> fullUtilisateur() {
  auto u = cloneUtilisateur(nullptr);
  u->language = 2;
  u->nomnote = 1;
  u->compenschord = 12;
  u->zeroalea = 0;
  u->offsetprog = 0;
  u->relativepath = 0;
  u->finetune = -7;
  u->compressor = 3;
  u->transpose = -4;
  u->resetmixer = 0;
  u->resettranspose = 0;
  u->transposeselecteur = 1;
  u->offdelay = 1;
  u->params = fullParams(11);
  u->maitre = 90;
  u->volumetempo = 0;
  for (int i = 0; i < 16; ++i) u->trackVolume[i] = 100 + i;

  u->switchMode = 0;
  u->offselecteur = 0;
  u->displaychord = 0;
  u->displaychordname = 1;
  u->noteononly = 1;
  u->playtextvolume = 30;
  u->playpedal = 1;
  u->playchord = 1;
  u->offoff = 0;
  u->unitperline = 12;
  u->lineperpage = 5;
  u->displayvoice = 0;
  u->displaysynthesis = 0;
  u->displaytext = 0;
  u->displaypitch = 1;
  u->synthesisgraphical = 0;
  u->shortbeat = 0;
  u->voicegraphical = 0;
  u->proportionality = 9;
  u->group = 2;
  u->mindelay = 35;
  u->fontsizesong = 14;
  u->fontsizeinfo = 9;
  u->fontsizenote = 24;
  // Holds pointers to the same 14 colours that coloursOf() reads. A colour added to the record
  // belongs in both, and the loop's bound has to follow.
  Colour* colours[] = {&u->colourtext,       &u->colourbackground, &u->colourbar,      &u->coloursystembar,
                       &u->colourbeat,       &u->colourline,       &u->colourinactive, &u->colouractive,
                       &u->colourhightlight, &u->colourtone,       &u->colourvoice[0], &u->colourvoice[1],
                       &u->colourvoice[2],   &u->colourvoice[3]};
  // The first number rises and the second falls with i, so no two colours are alike: the last is
  // 23, 187, 77. The casts are needed because braces do not allow an int to be narrowed to a byte.
  for (int i = 0; i < 14; ++i) *colours[i] = Colour{true, std::uint8_t(10 + i), std::uint8_t(200 - i), 77};

  // This trigger comes from the full builder; the numbered ones that follow hold a single chord
  // each.
  u->taptempo = fullSelecteur();
  u->transposedown = numberedSelecteur(1);
  u->transposeup = numberedSelecteur(2);
  u->allnoteoff = numberedSelecteur(3);
  for (int v = 0; v < 4; ++v) u->voice[v] = numberedSelecteur(10 + v);
  for (int n = 0; n < 9; ++n) u->move[n] = numberedSelecteur(20 + n);

  for (int i = 0; i < SliderList::kCapacity; ++i) {
    SliderRecord* curve = u->curves.insert(nullptr, -1);
    curve->name = "courbe " + std::to_string(i);
    for (int k = 0; k < 9; ++k) {
      curve->x[k] = 14 * k + i % 5;
      curve->y[k] = 127 - 15 * k - i % 3;
    }
  }
  for (int i = 0; i < SequenceList::kCapacity; ++i) {
    // Only the first sequence and the first mapping are filled. The others are default records
    // told apart by their names, which is enough to check the count and order.
    SequenceRecord sequence = i == 0 ? fullSequence(1) : SequenceRecord();
    sequence.name = "séquence " + std::to_string(i);
    u->listesequence.insert(&sequence, -1);
    MappingRecord mapping = i == 0 ? fullTriggered<MappingRecord>(1) : MappingRecord();
    mapping.name = "mapping " + std::to_string(i);
    u->listemapping.insert(&mapping, -1);
  }
  u->progs = fullPresetList();
  u->tuning = fullTuning();
  return u;
}

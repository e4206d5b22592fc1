/*
 * Builds a translator from the bottom up: parameters and notes make chords, chords fill triggers,
 * sequences and mappings, and those fill cells and styles. Each builder derives its values from a
 * seed and hands a slightly shifted seed to its parts, so neighbouring items differ and one read
 * into the wrong place is noticed. A `full` flag or a count sets how much an item holds, and only
 * the first item of a level passes fullness down, which keeps the total size bounded. The seeds
 * must not be negative, because remainders of them serve as pitches and channels.
 */
#pragma once
// A large translator for the document tests and benchmarks: every stored
// field away from its default and every kind of list full somewhere.
// 32 styles; the first holds 128 cells and 32 sequences and mappings, its
// first cell 32 sequences and mappings and a chord of 128 notes, whose first
// sequence holds 128 chords, a selecteur with 128 chords and a tuning with
// 32 programmes; 64 curves. The other items hold one entry per list.

#include <memory>
#include <string>

#include "engine/records/translateur.h"

namespace full_translator {

// Seed 7 gives volume 67, channel and track 7, randomvol 8 and randomdelay 2. The added 1 and 2
// keep the random values above zero for any seed.
inline ItemParams params(int seed) {
  ItemParams p;
  p.vol.own = 60 + seed % 60;
  p.chan.own = seed % 16;
  p.randomvol.own = 1 + seed % 9;
  p.randomdelay.own = 2 + seed % 7;
  p.track.own = seed % 16;
  return p;
}

// The length is 240 for any seed while the start moves by 10, so notes of successive seeds overlap
// but begin in rising order.
inline NoteRecord note(int seed) {
  NoteRecord n;
  n.pitch = seed % 128;
  n.velocitycurve = seed % 5;
  n.start = 10 * seed;
  n.end = 10 * seed + 240;
  n.signe = seed % 3;
  n.colour = 1 + seed % 7;
  n.params = params(seed);
  return n;
}

// The notes take successive seeds. The chord's own parameters use seed + 1, so they differ from
// those of its first note.
inline ChordRecord chord(int seed, int notes) {
  ChordRecord c;
  c.name = "accord " + std::to_string(seed);
  for (int i = 0; i < notes; ++i) {
    NoteRecord n = note(seed + i);
    c.listenote.insert(&n, -1);
  }
  c.modeselecteur = 1 + seed % 2;
  c.actionselecteur = seed % 3;
  c.params = params(seed + 1);
  return c;
}

template <typename List>
void fillChords(List& list, int seed, int chords) {
  for (int i = 0; i < chords; ++i) {
    ChordRecord c = chord(seed + i, 1);
    list.insert(&c, -1);
  }
}

inline Selecteur selecteur(int seed, int chords) {
  Selecteur s;
  s.name = "sélecteur <" + std::to_string(seed) + "> & co";
  s.note = note(seed);
  s.midithru = 1;
  s.actif = 0;
  s.params = params(seed + 2);
  fillChords(s.listechord, seed, chords);
  return s;
}

// With `programmes` at 0 the tuning keeps an empty programme list. The count must not pass the
// list's capacity, since the returned pointer is written through without a check. The tempo's
// maximum starts at 700 and grows with the seed, so it stays above the minimum of 400.
inline Tuning tuning(int seed, int programmes) {
  Tuning t;
  t.name = "réglage " + std::to_string(seed);
  t.resetallcontroller = 1;
  t.volumetrack = seed % 128;
  t.tempo.actif = 1;
  t.tempo.min = 400;
  t.tempo.max = 700 + seed;
  t.tempo.denominateur = 8;
  t.tempo.numerateur[0] = 3;
  t.tempo.numerateur[1] = 2;
  for (int i = 0; i < programmes; ++i) {
    ProgrammeRecord* p = t.listechantuning.programme.insert(nullptr, -1);
    p->chan = i % 16;
    p->prog = i;
    p->vol = 100;
  }
  return t;
}

// Sequences and mappings are built alike.
template <typename Triggered>
Triggered triggered(int seed, bool full) {
  Triggered item;
  item.name = "élément " + std::to_string(seed);
  fillChords(item.listechord, seed, full ? ChordList::kCapacity : 1);
  item.selecteur = selecteur(seed, full ? ChordList::kCapacity : 1);
  item.tuning = tuning(seed, full ? ProgrammeList::kCapacity : 0);
  item.params = params(seed + 3);
  return item;
}

inline SequenceRecord sequence(int seed, bool full) {
  auto s = triggered<SequenceRecord>(seed, full);
  s.raz = 0;
  s.defaut = 1;
  s.global = seed % 32;
  return s;
}

// A mapping takes the seed after its sequence's, so with seed 0 the first sequence is "élément 0"
// and the first mapping "élément 1". `fullFirst` reaches the first sequence alone; the mappings
// get one chord each.
template <typename Item>
void fillSequencesAndMappings(Item& item, int seed, int count, bool fullFirst) {
  for (int i = 0; i < count; ++i) {
    SequenceRecord s = sequence(seed + i, fullFirst && i == 0);
    item.listesequence.insert(&s, -1);
    MappingRecord m = triggered<MappingRecord>(seed + i + 1, false);
    item.listemapping.insert(&m, -1);
  }
}

inline CellRecord cell(int seed, bool full) {
  CellRecord c;
  c.name = "cellule " + std::to_string(seed);
  c.chord = chord(seed, full ? NoteList::kCapacity : 2);
  fillSequencesAndMappings(c, seed, full ? SequenceList::kCapacity : 1, full);
  c.selecteur = selecteur(seed, 1);
  c.tuning = tuning(seed, 0);
  c.raz = 0;
  c.defaut = 1;
  c.params = params(seed + 4);
  return c;
}

inline StyleRecord style(int seed, bool full) {
  StyleRecord s;
  s.name = "style " + std::to_string(seed);
  // Cells take successive seeds from the style's own. make() spaces the styles by 1000, so the 128
  // cells of the first, seeds 0 to 127, share no name with those of the next.
  for (int i = 0; i < (full ? CellList::kCapacity : 1); ++i) {
    CellRecord c = cell(seed + i, full && i == 0);
    s.listecellule.insert(&c, -1);
  }
  fillSequencesAndMappings(s, seed, full ? SequenceList::kCapacity : 1, false);
  s.selecteur = selecteur(seed, 1);
  s.tuning = tuning(seed, 0);
  s.raz = 0;
  s.defaut = 1;
  s.params = params(seed + 5);
  return s;
}

inline std::unique_ptr<TavuTranslateur> make() {
  auto t = cloneTranslateur(nullptr);
  t->name = "traducteur \"plein\"";
  t->params = params(7);
  for (int i = 0; i < 16; ++i) t->trackNames[i] = "piste " + std::to_string(i);
  for (int i = 0; i < 12; ++i) {
    t->degreeNames[i] = "degré " + std::to_string(i);
    // Negated rather than set to one value, so each degree leaves its default whichever way that
    // stands.
    t->forte[i] = !t->forte[i];
  }
  for (int i = 0; i < SliderList::kCapacity; ++i) {
    SliderRecord* curve = t->curves.insert(nullptr, -1);
    curve->name = "courbe " + std::to_string(i);
    for (int k = 0; k < 9; ++k) {
      // The offsets of up to 4 and 2 vary the curves while the points stay in range: x ends at 116
      // at most and y at 5 at least.
      curve->x[k] = 14 * k + i % 5;
      curve->y[k] = 127 - 15 * k - i % 3;
    }
  }
  for (int i = 0; i < StyleList::kCapacity; ++i) {
    StyleRecord s = style(1000 * i, i == 0);
    t->listestyle.insert(&s, -1);
  }
  return t;
}

}  // namespace full_translator

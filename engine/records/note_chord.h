#pragma once
// Notes and chords: a chord is the unit of output of the translator and of
// the score; a note is one note of a chord, or the trigger note of a
// selecteur.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/midi/midi_msg.h"
#include "engine/records/item_params.h"
#include "engine/records/record_list.h"
#include "engine/records/tuning.h"

struct NoteRecord {
  PitchCode pitch = 48;  // -1: no note
  int start = -1;        // delay in 960ths of a beat; below 1 none
  int end = 0;           // 0 until released, above 0 a length, -1 tied
  int velocitycurve = -1;
  ItemParams params;
  int signe = -1;  // key mark drawn on the monitor, -1 none
  int colour = 0;
  // Shown untransposed in the trees unless the user transposes triggers
  // too; not stored in the documents.
  std::uint8_t exempt = 0;
  // Runtime.
  int heldVelocity = 64;
  int heldChannel = -1;
  int heldPitch = -1;
  std::uint8_t inSelecteur = 0;
  // The document whose curves `velocitycurve` indexes (a documentKind), -1
  // none; a kind rather than a pointer, so no note points into another
  // document.
  int curveSource = -1;
};

inline constexpr CloneFunction<NoteRecord> cloneNoteRecord = cloneOrDefault<NoteRecord>;
using NoteList = RecordList<NoteRecord, 128, cloneNoteRecord>;

// Takes over everything but the held channel and pitch, so a note that is
// sounding can still be released.
void assignNoteRecord(NoteRecord* target, const NoteRecord* source);

// In the order a score's compile reads them, as for the tuning.
struct ChordRecord {
  NoteList listenote;
  ItemParams params;
  int modeselecteur = 0;    // 0 all notes exactly, 1 between the first two, 2 any one
  int actionselecteur = 3;  // 0 first, 1 previous, 2 same, 3 next, 4 last
  // Runtime.
  int ownerCode = 0;
  int exempt = 0;  // as a note's, for the whole chord
  std::uint8_t playing = 0;
  Tuning tuning;
  std::string name;
};

inline constexpr CloneFunction<ChordRecord> cloneChordRecord = cloneOrDefault<ChordRecord>;
// Replaces notes, name, tuning and parameters in place, as a paste does.
inline constexpr auto assignChordRecord = assignRecord<ChordRecord>;
using ChordList = RecordList<ChordRecord, 128, cloneChordRecord>;

#pragma once
// The labels of the score tree's measures and events, made by the thousand
// when measures open: the translated texts, the track names and the note
// names are looked up once and kept. GUI thread; the documents must not
// change between two calls of update(), which forgets what did change.

#include <wx/string.h>

#include <array>
#include <bitset>
#include <optional>
#include <string>

#include "engine/records/partition.h"
#include "ui/label_format.h"

class ScoreTreeLabels {
 public:
  ScoreTreeLabels();
  // Forgets the texts whose sources (translations, notation, transposition,
  // track names) changed since they were made; each batch of labels that an
  // object kept for long makes starts with it.
  void update();

  // "Mesure 3 (11)": the measure's number in its system, then in the score.
  wxString measure(const SystemRecord& system, int measure);
  // Its place and length in units and ticks, its track, its chord's name
  // and notes.
  wxString event(const ScoreEvent& event);

 private:
  const wxString& trackName(int track);
  // A blank, then the note's name.
  void appendNote(wxString& out, PitchCode pitch);

  int style_, transposition_;
  std::optional<LabelFormat> measureFormat_, eventFormat_;
  wxString measureText_, eventText_;
  std::array<wxString, 16> tracks_;
  std::bitset<16> tracksMade_;
  // What the track names came from.
  wxString trackText_;
  std::array<std::string, 16> translatorTracks_, scoreTracks_;
  wxString otherTrack_;
  std::array<wxString, 128> notes_;
  std::bitset<128> notesMade_;
};

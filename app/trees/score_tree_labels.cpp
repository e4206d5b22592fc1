/*
 * Builds the labels of measures and events from pieces made at first use: two parsed formats, the
 * names of tracks 0 to 15 and those of pitches 0 to 127. Bitsets tell which names are valid.
 * update() compares the stored sources with the present ones and clears only the group that
 * changed, while the label makers check just whether a piece exists.
 */
#include "app/trees/score_tree_labels.h"

#include "app/trees/label_user_document.h"
#include "engine/interpreter/note_names.h"
#include "engine/solution.h"
#include "ui/translate.h"

namespace {
const char* const kMeasureText = "Mesure %d (%d)";
const char* const kEventText = "temps%d.%d duree%d.%d %s %s %s";
// What formatTrackName fills for a track without a name.
const char* const kTrackText = "Piste %d";

// The names formatTrackName joins; none without the document.
template <typename Document>
const std::string& trackNameOf(const std::unique_ptr<Document>& document, int track) {
  // Static, so that the returned reference stays valid after the call.
  static const std::string none;
  return document ? document->trackNames[track] : none;
}
}  // namespace

ScoreTreeLabels::ScoreTreeLabels()
    : style_(labelUserDocument().nomnote), transposition_(labelUserDocument().transpose.load()) {}

void ScoreTreeLabels::update() {
  const TavuUtilisateur& user = labelUserDocument();
  if (user.nomnote != style_ || user.transpose.load() != transposition_) {
    style_ = user.nomnote;
    transposition_ = user.transpose.load();
    // Clearing the bits is enough: the old strings stay until appendNote overwrites them.
    notesMade_.reset();
  }
  if (measureFormat_ && tr(kMeasureText) != measureText_) measureFormat_.reset();
  if (eventFormat_ && tr(kEventText) != eventText_) eventFormat_.reset();

  const TavuSolution* solution = currentSolution;
  const wxString trackText = tr(kTrackText);
  // Stops at the first difference. Without a solution the names count as changed, so they are
  // forgotten at each update.
  bool same = trackText == trackText_;
  for (int track = 0; same && track < static_cast<int>(tracks_.size()); ++track)
    same = solution && translatorTracks_[track] == trackNameOf(solution->translator, track) &&
           scoreTracks_[track] == trackNameOf(solution->score, track);
  if (same) return;
  tracksMade_.reset();
  trackText_ = trackText;
  for (int track = 0; track < static_cast<int>(tracks_.size()); ++track) {
    translatorTracks_[track] = solution ? trackNameOf(solution->translator, track) : std::string();
    scoreTracks_[track] = solution ? trackNameOf(solution->score, track) : std::string();
  }
}

wxString ScoreTreeLabels::measure(const SystemRecord& system, int measure) {
  // Records the text the format is parsed from, which update() later compares with the
  // translation. Measures count from 0: measure 2 of a system with offsetMesure 8 gives 2 + 1 = 3
  // and 8 + 2 + 1 = 11.
  if (!measureFormat_) measureFormat_.emplace(measureText_ = tr(kMeasureText));
  return (*measureFormat_)(measure + 1, system.offsetMesure + measure + 1);
}

wxString ScoreTreeLabels::event(const ScoreEvent& event) {
  if (!eventFormat_) eventFormat_.emplace(eventText_ = tr(kEventText));
  auto notes = [&](wxString& out) {
    for (const NoteRecord* note : event.chord.listenote) appendNote(out, note->pitch);
  };
  const std::string& name = event.chord.name;
  // Units are shown from 1 but ticks from 0, so an event at the very start reads "temps1.0".
  return (*eventFormat_)(event.nrUnite + 1, event.nrTick, event.nbUnite, event.nbTick,
                         trackName(event.params.track.effective), name.empty() ? wxString() : wxString::FromUTF8(name),
                         notes);
}

const wxString& ScoreTreeLabels::trackName(int track) {
  if (track < 0 || track >= static_cast<int>(tracks_.size())) {
    // Tracks outside the table share one string, so the returned reference holds only until the
    // next such call.
    otherTrack_ = wxString::FromUTF8(formatTrackName(track));
    return otherTrack_;
  }
  if (!tracksMade_[track]) {
    tracks_[track] = wxString::FromUTF8(formatTrackName(track));
    tracksMade_.set(track);
  }
  return tracks_[track];
}

void ScoreTreeLabels::appendNote(wxString& out, PitchCode pitch) {
  // Beyond the keys, programmes and pedals read translations: made anew.
  auto make = [&] { return wxString::FromUTF8(formatNote(pitch, style_, transposition_, 0, false, false)); };
  out += L' ';
  if (pitch < 0 || pitch >= static_cast<int>(notes_.size())) {
    out += make();
    return;
  }
  // Uses the style and transposition kept in the object, not the document's, so all names in the
  // table agree until update() clears them.
  if (!notesMade_[pitch]) {
    notes_[pitch] = make();
    notesMade_.set(pitch);
  }
  out += notes_[pitch];
}

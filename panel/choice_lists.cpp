/*
 * Builds the texts that the panel's pages offer in their choice lists. makePanelChoices starts a
 * fresh set and appends the entries list by list, mostly through fill, which looks each text up in
 * the current translation and stores it as UTF-8. The texts are fixed at that moment, so a later
 * change of language shows only in a newly made set. refillTrackChoices works on an existing set
 * and rebuilds just the track list.
 */
#include "panel/choice_lists.h"

#include <wx/intl.h>
#include <wx/string.h>

#include <initializer_list>

#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_msg.h"

namespace {
std::string translated(const char* id) { return wxGetTranslation(id).utf8_string(); }

// Appends without clearing, so entries pushed earlier stay in front and a second call with the
// same id lengthens the list. The id must be a real list: none is -1 and has no slot in the array.
void fill(PanelChoices& choices, ChoiceListId id, std::initializer_list<const char*> entries) {
  for (const char* entry : entries) choices[id].push_back(translated(entry));
}
}  // namespace

PanelChoices makePanelChoices() {
  PanelChoices choices;
  fill(choices, ChoiceListId::thruMode, {"Pas de Midi Thru", "Midi Thru", "Midi Thru transpose"});
  fill(choices, ChoiceListId::language, {"Anglais", "Francais"});
  fill(choices, ChoiceListId::noteNameStyle,
       {"Latin (Do,re,mi...)", "Allemand (C,D,E,...)", "Numerique (64,65,66,...)"});
  fill(choices, ChoiceListId::joystickAxis, {"Axe X", "Axe Y", "Axe Z", "Axe U", "Axe V", "Axe Rudder"});
  fill(choices, ChoiceListId::chordMatch,
       {"Exactement toutes les notes", "Entre les deux premieres notes de l'accord, et exact pour le reste",
        "Une des notes"});
  fill(choices, ChoiceListId::chordAction, {"Remise a zero", "Precedent", "Identique", "Suivant", "Dernier"});
  fill(choices, ChoiceListId::pitchType, {"Note", "Program", "Pedale"});
  fill(choices, ChoiceListId::duration,
       {"Noire double pointee",
        "Noire pointee",
        "Blanche triolet",
        "Noire",
        "Croche double pointee",
        "Croche pointee",
        "Noire triolet",
        "Croche",
        "Double Croche double pointee",
        "Double Croche pointee",
        "Croche triolet",
        "Double Croche",
        "Double Croche Penta",
        "Triple Croche pointee",
        "Double Croche triolet",
        "Double Croche hepta",
        "Triple Croche",
        "Triple Croche Novo",
        "Triple Croche Deca",
        "Triple Croche Triolet",
        "Quadruple Croche",
        "Quadruple Croche triolet"});
  // Positions 0 to 7 here equal the indices into midiEventKindNames.
  for (int kind = 0; kind < 8; ++kind)
    choices[ChoiceListId::midiEventKind].push_back(translated(midiEventKindNames[kind]));
  fill(choices, ChoiceListId::noteColour, {"Vert", "Jaune", "Orange", "Rouge", "Nulle"});
  // Shown as they stand.
  choices[ChoiceListId::noteSign] = {"Carre", "Croix", "Fleche Bas",    "Fleche haut",
                                     "Plus",  "Moins", "Crochet debut", "Crochet fin"};
  fill(choices, ChoiceListId::playbackType,
       {"Pas de playback", "Playback fichier Midi", "Playback fichier Mod", "Playback fichier Stream",
        "Partition Parvel Element"});
  // Push order sets the positions: MIDI outputs at 0 to 4, the two single entries at 5 and 6, VSTi
  // outputs at 7 to 11.
  ChoiceList& ports = choices[ChoiceListId::outputPort];
  // The pattern is translated before the number goes in, so a translation must keep its one %d.
  const wxString midiOut = wxGetTranslation("MIDI Out %d");
  const wxString vstiOut = wxGetTranslation("VSTi Out %d");
  for (int port = 1; port <= 5; ++port) ports.push_back(wxString::Format(midiOut, port).utf8_string());
  ports.push_back("BASS SF2");
  ports.push_back(translated("Instrument audio"));
  for (int port = 1; port <= 5; ++port) ports.push_back(wxString::Format(vstiOut, port).utf8_string());
  fill(choices, ChoiceListId::mode, {"Majeur", "Mineur"});
  // After the empty entry, positions differ from the event kinds: kinds 2, 4, 6 and 7 stand at 1
  // to 4.
  choices[ChoiceListId::joystickData].push_back("");
  for (int kind : {2, 4, 6, 7}) choices[ChoiceListId::joystickData].push_back(translated(midiEventKindNames[kind]));
  fill(choices, ChoiceListId::voiceMode, {"Non interpretee", "Complete"});
  fill(choices, ChoiceListId::clef,
       {"Clef de Sol", "Clef de Fa", "Clef d'Ut", "Tablature 1 ligne", "Tablature 2 lignes", "Tablature 3 lignes",
        "Tablature 4 lignes", "Tablature 5 lignes", "Tablature 6 lignes"});
  // Pushed before fill, which appends, so the empty entry holds position 0 and "voie 1" position
  // 1.
  choices[ChoiceListId::voice].push_back("");
  fill(choices, ChoiceListId::voice, {"voie 1", "voie 2", "voie 3", "voie 4"});
  choices[ChoiceListId::staff].push_back("");
  fill(choices, ChoiceListId::staff,
       {"portee 1", "portee 1 haute", "portee 1 basse", "portee 2", "portee 2 haute", "portee 2 basse"});
  return choices;
}

void refillTrackChoices(PanelChoices& choices) {
  ChoiceList& tracks = choices[ChoiceListId::track];
  // Without this a second call would leave 32 entries instead of 16.
  tracks.clear();
  for (int track = 0; track < 16; ++track) tracks.push_back(formatTrackName(track));
}

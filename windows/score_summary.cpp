// The score window's summary of the playing commands: what plays each
// voice, the volume keys, the score-move triggers and the mouse.

#include <wx/msgdlg.h>

#include "engine/interpreter/note_names.h"
#include "engine/solution.h"
#include "ui/translate.h"
#include "windows/score_window.h"

namespace {
// Label and key hold the untranslated source strings; they are translated when the summary is
// built.
struct MoveLine {
  int trigger;  // the user document's move trigger
  const char* label;
  const char* key;  // quoted after the label; null none
};
// The user's move triggers are numbered as the engine fires them.
constexpr MoveLine kMoveLines[] = {
    {6, "\nDebut - touche ", "Debut"},
    {0, "\nFin - touche ", "Fin"},
    {7, "\nMesure precedente - fleche vers le haut", nullptr},
    {1, "\nMesure suivante - fleche vers le bas", nullptr},
    {8, "\nSysteme precedent - touche ", "Page precedente"},
    {2, "\nSysteme suivant - touche ", "Page suivante"},
    {3, "\nEvenement precedent - fleche gauche", nullptr},
    {5, "\nEvenement suivant - fleche droite", nullptr},
    {4, "\nrecalage - touche ", "Echappement"},
};

// Each line carries its own line break, as the loop that joins them adds none.
constexpr const char* kMouseLines[] = {
    "Pointage Souris : information sur l'evenement\n",
    "Click : deplacement sur l'evenement ou rechargement du fichier si modifie\n",
    "Double-clik : edition de l'evenement\n",
    "Click-droit : ecoute de l'evenement\n",
};
}  // namespace

// Builds the text from the current settings at each call. It is empty when the solution or one of
// the parts it reads is absent, which showCommandSummary takes as nothing to show.
wxString tavuScore::commandSummaryText() const {
  TavuSolution* solution = currentSolution;
  if (!solution || !solution->score || !solution->user || !solution->hardware) return wxString();
  const TavuPartition& score = *solution->score;
  const TavuUtilisateur& user = *solution->user;
  const ShortcutList* shortcuts = &solution->hardware->shortcuts;
  // noteOnly is false for the selectors that play voices and true for those that trigger moves.
  auto summary = [&](const Selecteur& selecteur, bool noteOnly) {
    return wxString::FromUTF8(formatItemSummary(&selecteur, noteOnly, shortcuts, user.nomnote));
  };
  // With no active voice the text names the first cause that applies: no score, then no system in
  // the play order, then no notes. The order matters, because each message supposes that the
  // earlier conditions are met.
  if (score.activeVoiceCount == 0) {
    if (score.systems.count() < 2)
      return tr("Il n'y a pas de partition a jouer. Charger un fichier contenant une partition.\n");
    if (score.order.count < 2)
      return tr(
          "Il n'y a pas de systeme a jouer. Il faut au moins mettre un systeme dans la liste des sytemes a "
          "jouer.\n");
    return tr("Il n'y a pas de notes a jouer. Il faut selectionner des pistes non vides a jouer.\n");
  }
  const bool alternate = user.switchMode != 0;
  wxString text;
  // In alternate mode voices go in pairs, 0 with 1 and 2 with 3. The step of 2 visits only the
  // first of each pair, so voice + 1 below reaches 3 at most.
  for (int voice = 0; voice < 4; voice += alternate ? 2 : 1) {
    // In alternate mode this tests the first voice of the pair only; the second is listed as its
    // alternate without a test of its own.
    if (!score.voiceActive[voice]) continue;
    // With a single active voice its number would tell the player nothing, so the sentence leaves
    // it out.
    if (score.activeVoiceCount == 1)
      text += tr(alternate ? "Pour jouer, utiliser alternativement : " : "Pour jouer, utiliser : ");
    else
      text += wxString::Format(tr(alternate ? "\nPour jouer la voie %d, il faut utiliser alternativement : "
                                            : "\nPour jouer la voie %d, on peut utiliser : "),
                               voice);
    text += summary(user.voice[voice], false);
    if (alternate) {
      text += tr("\nen alternance avec : ");
      const wxString other = summary(user.voice[voice + 1], false);
      if (!other.empty()) text += ", " + other;
    }
  }
  text += "\n\nLes touches < et Ctrl-< permettent de regler le volume MIDI principal par palier de 10\n\n";
  for (const MoveLine& line : kMoveLines) {
    text += tr(line.label);
    // The "key" context lets a key name be translated apart from the same word used elsewhere in
    // the program.
    if (line.key) text += "\"" + wxGetTranslation(line.key, wxString(), "key") + "\"";
    // The row's trigger number picks the selector, not its place in the table: the first row reads
    // move[6].
    text += " - " + summary(user.move[line.trigger], true);
  }
  for (const char* line : kMouseLines) text += tr(line);
  return text;
}

// The box has this window as its parent, so it stays in front of the score.
void tavuScore::showCommandSummary() {
  const wxString text = commandSummaryText();
  if (!text.empty()) wxMessageBox(text, tr("Informations"), wxOK, this);
}

void tavuScore::onCommandSummary(wxCommandEvent&) { showCommandSummary(); }

/*
 * Builds the score window: menus from constant tables, starting pens, brushes and fonts, and a
 * canvas backed by a bitmap. The constructor creates these in turn, then hooks resizing and
 * showing to a full redraw under the score mutex. Drawing goes into the bitmap, and paints only
 * show it. The tools made here hold starting values; most of them are later brought in line with
 * the user's settings when the page is painted.
 */
#include "windows/score_window.h"

#include <wx/menu.h>

#include "engine/engine_locks.h"
#include "ui/translate.h"
#include "windows/performance_canvas.h"
#include "windows/score_window_ids.h"

namespace {
// An id of 0 is a separator.
struct MenuEntry {
  // The same id may stand in several tables, as the command summary does under two menus; one
  // handler bound to that id then serves both items.
  int id;
  // The part after a tab is the keyboard shortcut, which wxWidgets reads from the label. A
  // translation has to keep that part for the key to work.
  const char* label;
  // wxWidgets shows this text in the status bar while the item is highlighted.
  const char* help;
};

constexpr MenuEntry kFileEntries[] = {
    {wxID_OPEN, "Ouvrir Partition...", "Ouvre une Partition existante"},
    {0, nullptr, nullptr},
    {wxID_EXIT, "Quitter", "Enregistrer le contexte et quitter le programme"},
};

constexpr MenuEntry kEditEntries[] = {
    {ID_SCORE_PLAY_CHORD, "Jouer accord", "Joue la note en cours (raccourci : click-droit)"},
    {ID_SCORE_EDIT_CHORD, "Edition accord", "Edite les parametres de la note en cours (raccourci : double-click)"},
};

// After the "Aller au systeme" submenu and its separator.
constexpr MenuEntry kToolsEntries[] = {
    {ID_SCORE_START, "Debut\tHOME", "Deplacement au debut de la partition"},
    {ID_SCORE_END, "Fin\tEND", "Deplacement a la fin de la partition"},
    {0, nullptr, nullptr},
    {ID_SCORE_PREVIOUS_EVENT, "Evenement Precedent\tLEFT", "Deplacement a l'evenement precedent"},
    {ID_SCORE_NEXT_EVENT, "Evenement Suivant\tRIGHT", "Deplacement a l'evenement suivant"},
    {0, nullptr, nullptr},
    {ID_SCORE_PREVIOUS_MEASURE, "Mesure Precedente\tUP", "Deplacement a la mesure precedente"},
    {ID_SCORE_NEXT_MEASURE, "Mesure Suivante\tDOWN", "Deplacement a la mesure suivante"},
    {0, nullptr, nullptr},
    {ID_SCORE_PREVIOUS_SYSTEM, "Systeme Precedent\tPGUP", "Deplacement au systeme precedente"},
    {ID_SCORE_NEXT_SYSTEM, "Systeme Suivant\tPGDN", "Deplacement au systeme suivant"},
    {0, nullptr, nullptr},
    {ID_SCORE_RESYNC, "Recalage\tTAB", "Recale les voies sur une position communne"},
    {0, nullptr, nullptr},
    {ID_SCORE_VOLUME_DOWN, "Moins fort\t<", "Diminue de 10 le volume MIDI principal"},
    {ID_SCORE_VOLUME_UP, "Plus fort\tCtrl-<", "Augmente de 10 le volume MIDI principal"},
    {0, nullptr, nullptr},
    {ID_SCORE_ALL_NOTES_OFF, "Arret notes\tAlt-A", "Arrete toutes les notes sur tous les ports MIDI out"},
};

constexpr MenuEntry kViewEntries[] = {
    {ID_SCORE_MAIN_WINDOW, "Fenetre principale", "Acces a la fenetre principale du programme"},
    {0, nullptr, nullptr},
    {ID_SCORE_INTERPRETATION, "Interpretation des pistes",
     "Reglage des parametres d'interpretation des pistes de la partition (jouees ou non, ...)"},
    {ID_SCORE_VISUALISATION, "Visualisation des pistes",
     "Reglage des parametres de visualisation des pistes de la partition pour le suivi meodique"},
    {ID_SCORE_MIXER, "Table de mixage", "Reglage de la table de mixage des volume MIDI par piste"},
    {ID_SCORE_NOTATION, "Notation partition", "Reglage des parametres d'affichage utilisateur (solfegique, ....)"},
    {ID_SCORE_COLOURS, "Couleur partition", "Reglage des couleurs d'affichage utilisateur"},
    {ID_SCORE_PLAY_MODES, "Mode de jeu", "Reglage des modes de jeu utilisateur (alterne, ...)"},
    {0, nullptr, nullptr},
    {ID_SCORE_COMMAND_SUMMARY, "Synthese commandes", "Synthese des commandes d'interpretation"},
};

constexpr MenuEntry kHelpEntries[] = {
    {wxID_HELP, "Aide...", "Affichage de l'aide du programme"},
    {ID_SCORE_EXAMPLES, "Exemples...", "Proposition de quelques partitions pour jouer tout de suite..."},
    {ID_SCORE_ASSISTANT, "Assistant...", "Affichage de l'assistant a la premiere prise en main du logicel"},
    {0, nullptr, nullptr},
    {ID_SCORE_COMMAND_SUMMARY, "Synthese commandes", "Synthese des commandes d'interpretation"},
    {0, nullptr, nullptr},
    {wxID_ABOUT, "A propos de...", "Affiche des informations sur le programme"},
};

// The array's size is deduced from the argument, so a table can grow without a count to update.
// Strings are translated here and not in the tables, which are compile-time constants.
template <size_t N>
void append(wxMenu& menu, const MenuEntry (&entries)[N]) {
  for (const MenuEntry& entry : entries) {
    if (entry.id == 0)
      menu.AppendSeparator();
    else
      menu.Append(entry.id, tr(entry.label), tr(entry.help));
  }
}

// A name that the colour database does not know gives an invalid colour rather than an error.
wxColour named(const char* name) { return wxTheColourDatabase->Find(name); }
}  // namespace

// The drawing tools are created before the canvas and its resize hook, so that a redraw finds them
// ready.
tavuScore::tavuScore(wxWindow* parent) : tavuRaccourci(parent) {
  // Negative widths share what the fixed fields leave. The four fixed ones take 60 + 150 + 30 + 30
  // = 270 pixels, so a bar of 870 gives the first two 300 each. The count passed below has to
  // match this array.
  const int widths[] = {-1, -1, 60, 150, 30, 30};
  statusBar->SetStatusWidths(6, widths);
  SetTitle(wxString::Format("%s / %s", tr("Sorvalinte"), tr("Partition")));
  const wxSize client = GetClientSize();
  clientWidth = client.x;
  clientHeight = client.y;
  buildMenus();
  createDrawingTools();
  createCanvas(client, GetBackgroundColour(), PerformanceCanvas::Backing::bitmap, wxVSCROLL);
  slotLine.fill(-1);
  // The page is drawn into the canvas's bitmap, which paints show.
  canvas()->resized = [this] { redrawLocked(); };
  // The event is skipped so that other handlers still receive it. It is also sent when the window
  // is hidden, hence the test before redrawing.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) redrawLocked();
  });
}

// Holds the score mutex for the whole redraw, so that other code taking it cannot change the score
// halfway. redrawScore does not lock in its own body: code that already holds the mutex calls it
// directly.
void tavuScore::redrawLocked() {
  lockScoreMutex();
  redrawScore(true);
  unlockScoreMutex();
}

// Menus are filled first and then attached. Once attached they belong to the menu bar, and the bar
// to the window, so the member pointers must not be deleted.
void tavuScore::buildMenus() {
  fileMenu = new wxMenu;
  toolsMenu = new wxMenu;
  editMenu = new wxMenu;
  viewMenu = new wxMenu;
  helpMenu = new wxMenu;
  goToSystemMenu = new wxMenu;
  append(*fileMenu, kFileEntries);
  append(*editMenu, kEditEntries);
  // The submenu starts empty and belongs to the tools menu. Its pointer is kept because
  // drawPlayOrderBar refills it with the systems of the play order.
  toolsMenu->AppendSubMenu(goToSystemMenu, tr("Aller au systeme"));
  toolsMenu->AppendSeparator();
  append(*toolsMenu, kToolsEntries);
  append(*viewMenu, kViewEntries);
  append(*helpMenu, kHelpEntries);
  auto* bar = new wxMenuBar;
  bar->Append(fileMenu, tr("Fichier"));
  bar->Append(editMenu, tr("Edition"));
  bar->Append(toolsMenu, tr("Outils"));
  bar->Append(viewMenu, tr("Voir"));
  bar->Append(helpMenu, tr("&Aide"));
  SetMenuBar(bar);
}

// Sets the starting look. refreshDrawingTools later changes only colours and point sizes, so the
// widths, line styles and font families chosen here last. blackPen, transparentBrush and fixedFont
// are not among the tools it updates and keep these values entirely.
void tavuScore::createDrawingTools() {
  const wxColour background = GetBackgroundColour();
  backgroundBrush = wxBrush(background, wxBRUSHSTYLE_SOLID);
  backgroundPen = wxPen(background, 1, wxPENSTYLE_SOLID);
  barPen = wxPen(named("DIM GREY"), 1, wxPENSTYLE_SOLID);
  systemBarPen = wxPen(named("RED"), 1, wxPENSTYLE_SOLID);
  beatPen = wxPen(named("LIGHT GREY"), 1, wxPENSTYLE_DOT);
  linePen = wxPen(named("BLACK"), 2, wxPENSTYLE_SOLID);
  inactiveBrush = wxBrush(named("GREY"), wxBRUSHSTYLE_SOLID);
  activeBrush = wxBrush(named("GREEN"), wxBRUSHSTYLE_SOLID);
  highlightBrush = wxBrush(named("RED"), wxBRUSHSTYLE_SOLID);
  tonePen = wxPen(named("LIGHT GREY"), 1, wxPENSTYLE_SOLID);
  blackPen = wxPen(named("BLACK"), 1, wxPENSTYLE_SOLID);
  tonePen2 = wxPen(named("LIGHT GREY"), 1, wxPENSTYLE_SOLID);
  // This style draws no outline, which lets drawPositionMark fill its small rectangles without a
  // border.
  transparentPen = wxPen(background, 0, wxPENSTYLE_TRANSPARENT);
  transparentBrush = wxBrush(background, wxBRUSHSTYLE_TRANSPARENT);
  // The face name must match the one that takeDisplaySettings looks for. If the font is not
  // installed, the platform substitutes another, which is why that method falls back to graphical
  // drawing.
  musicFont = wxFont(12, wxFONTFAMILY_DECORATIVE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "sorvalinte");
  italicFont = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_NORMAL);
  textFont = wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  // A wxFont copy becomes independent as soon as one of the two is modified, so a later change of
  // size has to be applied to both music fonts.
  musicFont2 = musicFont;
  infoFont = wxFont(12, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  fixedFont = infoFont;
  textColour = named("BLACK");
  systemBarColour = named("RED");
  const char* voiceColours[] = {"BLACK", "BROWN", "DARK GREEN", "DARK ORCHID"};
  for (int voice = 0; voice < 4; ++voice) voiceBrushes[voice] = wxBrush(named(voiceColours[voice]), wxBRUSHSTYLE_SOLID);
}

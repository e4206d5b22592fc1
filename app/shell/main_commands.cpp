// The main window's menus, status bar and toolbar, and the table that
// routes their commands.

#include <wx/statusbr.h>
#include <wx/translation.h>

#include "app/shell/main_frame.h"
#include "app/shell/status_bar.h"
#include "ui/pictures.h"
#include "ui/translate.h"

namespace {
// One menu line as data. The texts are the untranslated ones; they go through tr only when
// fillMenu builds the item, so the tables can be plain constants. The last two fields have
// defaults, and a row that needs neither stops after its help text.
struct MenuEntry {
  int id;             // 0: a separator
  const char* label;  // a pattern when `word` is set
  const char* help;
  wxItemKind kind = wxITEM_NORMAL;
  // Translated apart from the label and put in place of its %s, so a label used with a word needs
  // exactly one %s, and so does its translation.
  const char* word = nullptr;
};

// Appends the entries in their order and leaves what the menu already holds. buildMenus relies on
// this: a submenu appended before the call stays above the entries.
void fillMenu(wxMenu& menu, std::initializer_list<MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    // This test has to come first: a separator's label is null and must reach neither tr nor the
    // formatting below.
    if (entry.id == 0) {
      menu.AppendSeparator();
      continue;
    }
    // With the label "Ajouter %s\tCTRL-N" and the word "fils", and no translation in force, the
    // item gets "Ajouter fils\tCTRL-N". The toolkit shows the part before the tab as the item's
    // text and reads the part after it as the shortcut key, so a translation has to keep both the
    // tab and a key the toolkit can parse.
    const wxString label = entry.word ? wxString::Format(tr(entry.label), tr(entry.word)) : tr(entry.label);
    menu.Append(entry.id, label, entry.help ? tr(entry.help) : wxString(), entry.kind);
  }
}

// Id 0 marks the separator, so no real command may use 0. The tables copy this constant wherever a
// group ends.
constexpr MenuEntry separator{0, nullptr, nullptr};
const char* const kSolutionHelp =
    "Enregistre la solution contenant la liste des quatre fichiers, un par onglet (partition, materiel , ...)";
}  // namespace

// Fills the frame's three command areas. It is meant to run once for each frame, since every part
// creates new windows or menus and CreateStatusBar expects that the frame has no status bar yet.
// The bar must exist before the widths are worked out, because the transposition field is measured
// on it.
void tavuDurmelin::buildCommands() {
  buildMenus();
  wxStatusBar* bar = CreateStatusBar(5, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, 0, "status_line");
  // A share of the free width cuts the transposition's text at the default
  // window width: that field gets the width of its text.
  const int widths[] = {-1, transpositionFieldWidth(*bar), 15, -1, 30};
  // Positive widths are pixels, negative ones are shares of what is left. If the bar has 950
  // pixels and the transposition text takes 200, the fixed fields use 200 + 15 + 30 = 245, and the
  // two -1 fields get about 352 each, borders aside. The count must match the 5 fields made above.
  SetStatusWidths(5, widths);
  buildToolBar();
}

// Builds the menus detached and hangs them on the frame at the end. The menu members are plain
// pointers that own nothing: a submenu belongs to the menu it is appended to, a top menu to the
// menu bar, and the bar to the frame. None of them may be deleted by hand once attached.
void tavuDurmelin::buildMenus() {
  fileMenu = new wxMenu;
  openMenu = new wxMenu;
  editMenu = new wxMenu;
  toolsMenu = new wxMenu;
  noteMenu = new wxMenu;
  viewMenu = new wxMenu;
  helpMenu = new wxMenu;

  fillMenu(*openMenu,
           {
               {ID_OPEN_TRANSLATOR, "Translateur...", "Ouvre un Translateur"},
               {ID_OPEN_SCORE, "Partition...", "Ouvre une Partition"},
               {ID_OPEN_USER, "Utilisateur...", "Ouvre un Utilisateur"},
               {ID_OPEN_HARDWARE, "Materiel...", "Ouvre un Materiel"},
               {ID_OPEN_SOLUTION, "Solution...", "Ouvre une Solution (Translateur+Partition+Utilisateur+Materiel)"},
           });
  // Appended before the file menu's own entries, which makes it the first item; the separator that
  // opens the next list divides it from the rest.
  fileMenu->AppendSubMenu(openMenu, tr("&Ouvrir"));
  fillMenu(
      *fileMenu,
      {
          separator,
          {ID_NEW_DOCUMENT, "&Nouvel onglet", "Cree un nouveau un fichier pour l'onglet en cours"},
          {wxID_SAVE, "Enregistrer l'onglet", "Enregistre l'onglet en cours dans un fichier"},
          {wxID_SAVEAS, "Enregistrer l'onglet sous...", "Enregistre l'onglet en cours  sous un autre nom de fichier"},
          separator,
          {ID_NEW_SOLUTION, "Nouvelle solution\tAlt-N",
           "Nouvelle solution vierge contenant tous les onglets vierges (partition, materiel , ...)"},
          {ID_SAVE_SOLUTION, "Enregistrer la solution", kSolutionHelp},
          {ID_SAVE_SOLUTION_AS, "Enregistrer la solution sous...", kSolutionHelp},
          separator,
          {ID_SAVE_ALL_TABS, "Enregistrer tous les onglets", "Enregistre tous les onglets dans leur fichier respectif"},
          separator,
          {ID_IMPORT_MIDI, "Importer Midi...", "Importe un fichier MIDI dans le systeme courant de la partition"},
          {ID_EXPORT_XML, "Exporter XML...", "Exporte le fichier en cours au format XML non compresse"},
          separator,
          {wxID_EXIT, "&Quitter\tAlt-X", "Enregistrer le contexte et quitter le programme"},
      });

  // The last three rows with a %s fill all five fields: the word comes after the kind, so
  // wxITEM_NORMAL has to be written out to reach it.
  fillMenu(
      *editMenu,
      {
          {wxID_UNDO, "&Annuller\tCtrl-Z", "Annulle la derniere action"},
          {wxID_REDO, "&Reappliquer\tCtrl-Y", "Annulle la derniere annulation"},
          separator,
          {wxID_COPY, "&Copier\tCtrl-C", "Copier du texte ou un item dans le presse papier"},
          {wxID_CUT, "C&ouper\tCtrl-X", "Couper du texte ou un item et le mettre dans le presse papier"},
          {wxID_PASTE, "Co&ller\tCtrl-V", "Coller du texte a partir du presse papier"},
          {ID_PASTE_ITEM, "&Coller %s\tCTRL-A", "Coller un item a partir du presse papier", wxITEM_NORMAL, "item"},
          separator,
          {ID_ADD_CHILD, "Ajouter %s\tCTRL-N", "Creer un nouveauls fils au noeud selectionne", wxITEM_NORMAL, "fils"},
          {ID_ADD_SIBLING, "Ajouter %s\tCTRL-B", "Creer un nouveau frere au noeud selectionne", wxITEM_NORMAL, "frere"},
      });
  // These start greyed, and other code has to enable them when they apply. The ids come from two
  // different enums, the toolkit's and MainCommand, and the casts give the braced list the single
  // element type that the loop needs. The items must already be in the menu, so this follows
  // fillMenu.
  for (int id : {int(wxID_REDO), int(wxID_COPY), int(wxID_CUT), int(wxID_PASTE), int(ID_PASTE_ITEM), int(ID_ADD_CHILD),
                 int(ID_ADD_SIBLING)})
    editMenu->Enable(id, false);

  fillMenu(
      *noteMenu,
      {
          {ID_NOTE_DEGREE_UP, "Monte note +1 degre\tCtrl-U", "Monte la (ou les) note(s) de l'arbre d'un degre tonal"},
          {ID_NOTE_SEMITONE_UP, "Monte note +1/2\tCtrl-I", "Monte la (ou les) note(s)  de l'arbre d'un demi-ton"},
          {ID_NOTE_SEMITONE_DOWN, "Descend note -1/2\tCtrl-J",
           "Descend la (ou les) note(s)  de l'arbre d'un d'un demi-ton"},
          {ID_NOTE_DEGREE_DOWN, "Descend note -1 degre\tCtrl-H",
           "Descend la (ou les) note(s)  de l'arbre d'un degre tonal"},
      });
  // As with the open submenu, appending before fillMenu puts the notes at the top of the tools
  // menu.
  toolsMenu->AppendSubMenu(noteMenu, tr("Note"));
  fillMenu(*toolsMenu, {
                           {ID_TRANSPOSE_UP, "Transpose jeu +1/2\tCtrl-O",
                            "Change tout le jeu de plus un demi-ton (raccourci MIDI possible)"},
                           {ID_TRANSPOSE_DOWN, "Transpose jeu -1/2\tCtrl-K",
                            "Change tout le jeu de moins un d'un demi-ton (raccourci MIDI possible)"},
                           separator,
                           {ID_RESTART_HARDWARE, "Initialisation materiel", "Reinitialise le materiel."},
                           {ID_PLAY_ITEM, "Joue l'item\tCtrl-P", "Joue l'accord, la note, ou le reglage selectionne."},
                           {ID_TEST_SOUND, "Test LA 4\tCtrl-T", "Joue un LA4"},
                           {ID_ALL_NOTES_OFF, "Arret notes\tAlt-A", "Arrete toutes les notes"},
                           separator,
                           {ID_RECORD_AUDIO, "Enregistre la sortie audio\tCtrl-R",
                            "Enregistre dans le fichier defini dans Materiel / Audio", wxITEM_CHECK},
                       });
  // Check works only on a checkable item, which the wxITEM_CHECK in the row above provides.
  // Setting the mark from code sends no command, so onRecordAudio does not run here.
  toolsMenu->Check(ID_RECORD_AUDIO, false);

  // The first four entries share one handler in the event table, onViewWindow, so the command id
  // is what sets them apart.
  fillMenu(*viewMenu,
           {
               {ID_VIEW_KEYBOARD, "Clavier", "Affichage des entrees sorties MIDI sur un clavier"},
               {ID_VIEW_MOUSE, "Surface souris", "Affichage de la surface de controle geree par la souris"},
               {ID_VIEW_VST, "VST", "Affichage des interfaces utlisateurs des instruments virtuels VST"},
               {ID_VIEW_SCORE, "Partition", "Affiche un suivi de la partition"},
               separator,
               {ID_TREE_MAXIMAL, "Arbre maximum", "Affiche l'arbre complet sous l'item selectionne"},
               {ID_TREE_MINIMAL, "Arbre mininimum", "Affiche l'arbre sous une forme minimale sous l'item selectionne"},
               {ID_ALL_TREES_MINIMAL, "Tout mininimum", "Affiche tous les arbres sous une forme minimale"},
               separator,
               {ID_COLLECT_LOGS, "Collecte logs", "Capture les logs d'evenements secondaires (traces MIDI, etc..).",
                wxITEM_CHECK},
           });

  // The monthly detection is a check item, a setting that stays on or off, while the entry before
  // it is a plain command.
  fillMenu(*helpMenu,
           {
               {wxID_HELP, "Aide...\tF1", "Affichage de l'aide du programme"},
               {ID_EXAMPLES, "Exemples...", "Proposition de quelques partitions pour jouer tout de suite..."},
               {ID_ASSISTANT, "Assistant...", "Affichage de l'assistant a la premiere prise en main du logicel"},
               separator,
               {ID_WEB_HOME, "Site Internet", "Aller sur le site Internet de l'Sorvalinte"},
               {ID_WEB_FAQ, "FAQ Internet", "Voir la Foire Aux Questions de l'Sorvalinte sur Internet"},
               {ID_WEB_FORUM, "Forum Internet", "Aller sur le Forum Internet de l'Sorvalinte"},
               separator,
               {ID_CHECK_UPDATE, "Mise a Jour Internet",
                "Detecter la disponibilite d'une mise a jour sur le site Internet de l'Sorvalinte"},
               {ID_DETECT_UPDATES, "Detection automatique de Mise a Jour",
                "Detecter mensuellement et automatiquement la disponibilite d'une mise a jour sur le site Internet "
                "de l'Sorvalinte",
                wxITEM_CHECK},
               separator,
               {wxID_ABOUT, "A propos de...", "Affiche des informations sur le programme"},
           });

  // The order of the Append calls is the order on screen. SetMenuBar comes last, when the menus
  // are complete, and hands the bar with all its menus to the frame.
  auto* menuBar = new wxMenuBar;
  menuBar->Append(fileMenu, tr("&Fichier"));
  menuBar->Append(editMenu, tr("&Edition"));
  menuBar->Append(toolsMenu, tr("&Outils"));
  menuBar->Append(viewMenu, tr("&Voir"));
  menuBar->Append(helpMenu, tr("&Aide"));
  SetMenuBar(menuBar);
}

// Draws the pictures, adds the tools and attaches the bar. Every tool reuses the id of a menu
// item, and the toolkit sends a tool's click as a menu command, so one EVT_MENU line serves both.
void tavuDurmelin::buildToolBar() {
  // The vector's index is the ToolPicture value, so the pictures are drawn in enum order from 0
  // and none may be skipped. Clearing first keeps a second call from piling a new set behind the
  // old one.
  toolBitmaps.clear();
  for (int picture = 0; picture < kToolPictureCount; ++picture)
    toolBitmaps.emplace_back(drawToolPicture(static_cast<ToolPicture>(picture)));
  toolBar = new wxToolBar(this, ID_TOOLBAR, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxNO_BORDER, "toolbar");
  // The first picture's size stands for all of them, and front() needs at least one picture to
  // exist.
  toolBar->SetToolBitmapSize(toolBitmaps.front().GetSize());
  toolBar->SetToolSeparation(60);
  struct Tool {
    int id;  // 0: a separator
    const char* label;
    const char* tooltip;
    ToolPicture picture;
  };
  // Separator rows name ToolPicture::open only to fill the field; the loop below never reads it
  // for id 0.
  const Tool tools[] = {
      {ID_OPEN_SCORE, "Ouvrir", "Ouvre une partition", ToolPicture::open},
      {wxID_SAVE, "Enregistrer", "Enregistre le fichier", ToolPicture::save},
      {ID_SAVE_ALL_TABS, "Enregistrer tout",
       "Enregistre tous les fichiers Materiel, Utilisateur, Partition, Translateur & Solution", ToolPicture::saveAll},
      {0, nullptr, nullptr, ToolPicture::open},
      {wxID_COPY, "Copier", "Copie dans le presse-papier", ToolPicture::copy},
      {wxID_CUT, "Couper", "Copie dans le presse-papier et efface", ToolPicture::cut},
      {ID_PASTE_ITEM, "Coller item", "Colle un objet contenu dans le presse-papier", ToolPicture::paste},
      {0, nullptr, nullptr, ToolPicture::open},
      {ID_ADD_CHILD, "Nouveau Fils", "Nouvel item fils", ToolPicture::newChild},
      {ID_ADD_SIBLING, "Nouveau Frere", "Nouvel item frere", ToolPicture::newSibling},
      {0, nullptr, nullptr, ToolPicture::open},
      {ID_TRANSPOSE_DOWN, "Transpose jeu -1/2",
       "Change tout le jeu de moins un d'un demi-ton (raccourci MIDI possible)", ToolPicture::transposeDown},
      {ID_TRANSPOSE_UP, "Transpose jeu +1/2", "Change tout le jeu de plus un demi-ton (raccourci MIDI possible)",
       ToolPicture::transposeUp},
      {0, nullptr, nullptr, ToolPicture::open},
      {ID_PLAY_ITEM, "Joue l'item", "Joue l'accord, la note, ou le reglage selectionne.", ToolPicture::play},
      {ID_ALL_NOTES_OFF, "Arret notes", "Arrete toutes les notes", ToolPicture::stop},
  };
  for (const Tool& tool : tools) {
    if (tool.id == 0)
      toolBar->AddSeparator();
    else
      toolBar->AddTool(tool.id, tr(tool.label), toolBitmaps[static_cast<int>(tool.picture)], tr(tool.tooltip));
  }
  // The toolkit wants Realize after the last tool is added; a tool added later would need another
  // call.
  toolBar->Realize();
  // The same starting state as in the edit menu. Enabling a menu item does not touch the tool with
  // the same id, so code that changes one has to change the other too.
  for (int id : {int(wxID_COPY), int(wxID_CUT), int(ID_PASTE_ITEM), int(ID_ADD_CHILD), int(ID_ADD_SIBLING)})
    toolBar->EnableTool(id, false);
  SetToolBar(toolBar);
}

// Commands whose handlers come with their windows and documents are not
// routed yet: the toolkit passes them on to nothing.
// clang-format off
wxBEGIN_EVENT_TABLE(tavuDurmelin, wxFrame)
  EVT_COMMAND(wxID_ANY, engineNotifyEvent, tavuDurmelin::onEngineEvent)
  EVT_MENU(ID_VIEW_KEYBOARD, tavuDurmelin::onViewWindow)
  EVT_MENU(ID_VIEW_MOUSE, tavuDurmelin::onViewWindow)
  EVT_MENU(ID_VIEW_SCORE, tavuDurmelin::onViewWindow)
  EVT_MENU(ID_VIEW_VST, tavuDurmelin::onViewWindow)
  EVT_MENU(ID_COLLECT_LOGS, tavuDurmelin::onToggleLogs)
  EVT_MENU(ID_PLAY_ITEM, tavuDurmelin::onPlayItem)
  EVT_MENU(ID_TEST_SOUND, tavuDurmelin::onTestSound)
  EVT_MENU(ID_RECORD_AUDIO, tavuDurmelin::onRecordAudio)
  EVT_MENU(ID_RESTART_HARDWARE, tavuDurmelin::onRestartHardware)
  EVT_MENU(ID_TRANSPOSE_UP, tavuDurmelin::onTransposeUp)
  EVT_MENU(ID_TRANSPOSE_DOWN, tavuDurmelin::onTransposeDown)
  EVT_MENU(ID_ALL_NOTES_OFF, tavuDurmelin::onAllNotesOff)
wxEND_EVENT_TABLE()
    // clang-format on

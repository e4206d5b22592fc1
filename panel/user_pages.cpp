/*
 * Builds the pages on which a TavuUtilisateur record is edited: language, notation, score colours,
 * interpretation, playing parameters, tempo and transposition, besides one page without controls.
 * Each builder returns a description whose controls, layout and callbacks meet only through
 * control names. A fill copies the record into PageValues, edits stay there, and a save writes
 * them back; on the larger pages, tables of member pointers let builder, fill and save loop over
 * the same entries. Some results leave by another way: language and programme rebuild through
 * SaveEffects, transposition through setTransposition, and fine tuning straight to the ports while
 * it slides.
 */
#include "panel/user_pages.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include "engine/interpreter/event_dispatcher.h"
#include "engine/midi/channel_messages.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/records/utilisateur.h"
#include "engine/solution.h"
#include "panel/shared_controls.h"
#include "ui/languages.h"

namespace {
// The callbacks fetch the record here on each call, so a page description holds no pointer to it.
// context.record must be a TavuUtilisateur, and the reference is writable even though the context
// is const.
TavuUtilisateur& userOf(const PageContext& context) { return *static_cast<TavuUtilisateur*>(context.record); }

// Goes through focused() so that the help shows when the spin has the focus. Wrapping is off
// unless asked for; the playing parameters and the transposition ask for it.
ControlSpec spinSpec(const std::string& name, int id, int min, int max, const std::string& help, bool wrap = false) {
  ControlSpec spec = focused({name, id, ControlKind::spin, "", help, min, max});
  spec.wrap = wrap;
  return spec;
}

// Adds the focus help to the shared check box, which the structure pages use without it.
ControlSpec box(const std::string& name, int id, const std::string& label, const std::string& help) {
  return focused(checkSpec(name, id, label, help));
}

// Gives the name under which a layout finds a text made by labelSpec: labelSpec("Nom note") is
// placed by "label:Nom note". The two texts must agree letter for letter.
std::string label(const std::string& text) { return "label:" + text; }

// Each inner list is one line of cells and holds as many names as there are columns. An empty
// string fills a cell with nothing, which keeps the following controls in their columns.
PageGrid grid(int columns, int rowGap, std::vector<std::vector<std::string>> rows) {
  PageGrid result;
  result.columns = columns;
  result.rowGap = rowGap;
  result.rows = std::move(rows);
  return result;
}

// --- language ---------------------------------------------------------
constexpr const char* kLanguage = "cbLanguage";
// These names are the keys of PageValues as well as the names in the layout, so the constants keep
// builder, fill and save on one spelling.
constexpr const char* kNoteNames = "cbNomNote";
constexpr const char* kOffsetProg = "offsetProg";
constexpr const char* kRelativePath = "cheminRelatif";

// --- notation ---------------------------------------------------------
struct NotationSpin {
  const char* name;
  // The limits are on the scale the spin shows. For the notation size, 8 to 15 on the page is
  // therefore 16 to 30 in the record.
  int id, min, max;
  // A pointer to a member lets one loop read and write all the settings of the table; it accepts
  // int fields only.
  int TavuUtilisateur::*field;
  const char* help;
};
// The table's order is not the order on screen, which the grid in notationPage sets by name, so a
// new entry also needs a cell there. The array size must follow the number of entries: a slot too
// many would be zero-filled, with a null name and a null field.
const std::array<NotationSpin, 7> kNotationSpins{{
    {"cbTailleTexteChant", 2026, 6, 32, &TavuUtilisateur::fontsizesong,
     "Taille de l'affichage du texte pour le chant dans les partitions"},
    {"cbTailleTexteInfo", 2027, 6, 32, &TavuUtilisateur::fontsizeinfo,
     "Taille de l'affichage du texte pour les informations de positionnement"},
    {"cbTailleSolfege", 2028, 8, 15, &TavuUtilisateur::fontsizenote, "Taille de l'affichage des notes de solfege"},
    {"cbUniteParLigne", 2029, 2, 64, &TavuUtilisateur::unitperline,
     "Nombre d'unites de temps sur une ligne de partition"},
    {"cbLigneParPage", 2041, 3, 12, &TavuUtilisateur::lineperpage, "Nombre de lignes dans une page de partition"},
    {"cbProportionnalite", 2038, 0, 127, &TavuUtilisateur::proportionality,
     "Permet de regler la proportionnalite des notes de solfege par apport a laur duree reelle.\nUne valeur de zero "
     "met une proportionnalite a l'identique.\nUne valeur de 32 fait un affichage tres lisse."},
    {"cbRegroupement", 2040, 1, 4, &TavuUtilisateur::group,
     "Permet de regler le regroupement des notes de solfege, afin de diminuer le nombre de symboles.\n1 : ne fait "
     "que des regroupements elementaires.\n2 : regroupements plus sophistiques.\n3 : regroupe aussi le ternaire."},
}};
// The notation size is stored doubled.
constexpr const char* kNoteSize = "cbTailleSolfege";

// One on/off setting of the record, tied to its box. The notation and interpretation pages both
// use this type, so that fillBoxes and saveBoxes serve them alike.
struct UserBox {
  const char* name;
  int id;
  const char* label;
  std::uint8_t TavuUtilisateur::*field;
  bool inverted;  // ticked when the field is clear
  const char* help;
};
// The two graphical entries are inverted because their fields say "graphical" while their labels
// say "solfege": a set synthesisgraphical shows "Synthese solfege" unticked.
const std::array<UserBox, 9> kNotationBoxes{{
    {"cbaffichevoie", 2030, "Affiche voies", &TavuUtilisateur::displayvoice, false,
     "Permet d'afficher ou non les voies qui sont jouees, afin de visualiser la ligne melodique et rythmique."},
    {"cbaffichesynthese", 2031, "Affiche synthese", &TavuUtilisateur::displaysynthesis, false,
     "Permet d'afficher ou non la synthese rythmique qui est a jouer par l'instrumentiste."},
    {"cbaffichetexte", 2032, "Affiche texte", &TavuUtilisateur::displaytext, false,
     "Permet d'afficher ou non le texte (chant)"},
    {"cbaffichenote", 2033, "Affiche note", &TavuUtilisateur::displaypitch, false,
     "Permet d'afficher ou non le nom des notes"},
    {"cbsynthesegraphique", 2034, "Synthese solfege", &TavuUtilisateur::synthesisgraphical, true,
     "Permet d'afficher la synthese en mode solfege traditionnel, sinon en mode graphique simplifie."},
    {"cbvoiegraphique", 2035, "Voie solfege", &TavuUtilisateur::voicegraphical, true,
     "Permet d'afficher la voie en mode solfege traditionnel, sinon en mode graphique simplifie."},
    {"cbafficheAccord", 2036, "Accord", &TavuUtilisateur::displaychord, false,
     "Si selectionne, les accords de la partition sont affiches.\nLes accords sont entre crochet et se referent a "
     "une valeur de chiffrage d'une cellule du style en cours dans le Translateur.\nExemple [Solm7]."},
    {"cbchiffrage_abrege", 2037, "4/4 abrege", &TavuUtilisateur::shortbeat, false,
     "En mode solfege, si selectionne, les 4/4 et 2/2 sont affiches de facon abrege (C et C barre "
     "respectivement)."},
    {"cbafficheNomAccord", 2039, "Cellule", &TavuUtilisateur::displaychordname, false,
     "Si selectionne, les noms des cellules de la partition sont affiches.\nLes noms des cellules sont entre "
     "accolades et se composent d'un nom de style optionnel, suivi d'un nom de cellule, separes par un "
     "anti-slash.\nExemple {monStyleBluesIntro\\maCelluleNr3}  {maCelluleCadence}."},
}};

// The second != flips the result for inverted boxes. A field of 1 gives a tick on a plain box and
// none on an inverted one, and a field of 0 the reverse. Any value other than 0 counts as set. The
// range excludes `last`.
void fillBoxes(const TavuUtilisateur& user, PageValues& values, const UserBox* first, const UserBox* last) {
  for (const UserBox* b = first; b != last; ++b) values[b->name].number = (user.*(b->field) != 0) != b->inverted;
}

// Applying the same flip again undoes the one made by the fill: an inverted box that is ticked
// stores 0. What is stored is always 0 or 1, so another nonzero value comes back as 1.
void saveBoxes(TavuUtilisateur& user, const PageValues& values, const UserBox* first, const UserBox* last) {
  for (const UserBox* b = first; b != last; ++b) user.*(b->field) = values.ticked(b->name) != b->inverted;
}

// --- colours ----------------------------------------------------------
struct ColourPicker {
  const char* name;
  const char* label;
  // Null for the voice colours, which live in the colourvoice array and are reached by index.
  Colour TavuUtilisateur::*field;
  // Also splits the table for the page: negative entries come before the scheme buttons in the
  // control list, the others after them.
  int voice;                           // -1: not a voice colour
  std::array<const char*, 3> schemes;  // "Noir", "Gris", "Blanc"
};
// Ten score colours, then the four voices, whose labels are empty here because voiceLabel makes
// them. The scheme texts may be colour names or rgb() forms, as colourFromString reads both before
// they are shown.
const std::array<ColourPicker, 14> kPickers{{
    {"cpscore_couleur_background", "fond", &TavuUtilisateur::colourbackground, -1, {"BLACK", "LIGHT GREY", "WHITE"}},
    {"cpscore_couleur_barreMesure",
     "barre de mesure",
     &TavuUtilisateur::colourbar,
     -1,
     {"rgb(0, 0, 0)", "rgb(0, 0, 0)", "BLACK"}},
    {"cpscore_couleur_barreSysteme",
     "barre de systeme",
     &TavuUtilisateur::coloursystembar,
     -1,
     {"rgb(200, 0, 0)", "rgb(200, 0, 0)", "rgb(200, 0, 0)"}},
    {"cpscore_couleur_barreTemps",
     "barre de temps",
     &TavuUtilisateur::colourbeat,
     -1,
     {"rgb(192, 192, 192)", "rgb(192, 192, 192)", "rgb(192, 192, 192)"}},
    {"cpscore_couleur_barreLigne",
     "ligne",
     &TavuUtilisateur::colourline,
     -1,
     {"LIGHT GREY", "rgb(0, 0, 0)", "rgb(0, 0, 0)"}},
    {"cpscore_couleur_syntheseNormal",
     "note inactive",
     &TavuUtilisateur::colourinactive,
     -1,
     {"LIGHT GREY", "rgb(128, 128, 128)", "GREY"}},
    {"cpscore_couleur_syntheseActif",
     "note active",
     &TavuUtilisateur::colouractive,
     -1,
     {"rgb(0, 255, 0)", "rgb(0, 255, 0)", "rgb(0, 255, 0)"}},
    {"cpscore_couleur_syntheseRepere", "note repere", &TavuUtilisateur::colourhightlight, -1, {"RED", "RED", "RED"}},
    {"cpscore_couleur_ligneTon",
     "lignes tonalite",
     &TavuUtilisateur::colourtone,
     -1,
     {"rgb(192, 192, 192)", "rgb(192, 192, 192)", "rgb(192, 192, 192)"}},
    {"cpscore_couleur_texte", "texte", &TavuUtilisateur::colourtext, -1, {"WHITE", "rgb(0, 0, 0)", "rgb(0, 0, 0)"}},
    {"cpscore_couleur_voie0", "", nullptr, 0, {"rgb(80,80,80)", "rgb(0, 0, 0)", "rgb(0, 0, 0)"}},
    {"cpscore_couleur_voie1", "", nullptr, 1, {"rgb(128, 0, 0)", "rgb(128, 0, 0)", "rgb(128, 0, 0)"}},
    {"cpscore_couleur_voie2", "", nullptr, 2, {"rgb(0, 0, 160)", "rgb(0, 0, 160)", "rgb(0, 0, 160)"}},
    {"cpscore_couleur_voie3", "", nullptr, 3, {"rgb(0, 128, 64)", "rgb(0, 128, 64)", "rgb(0, 128, 64)"}},
}};
// The position of a button is the column it takes from each picker's schemes, so the order must
// stay the same in both. The texts also serve as control names, which is what onButton receives.
const std::array<const char*, 3> kSchemeButtons{"Noir", "Gris", "Blanc"};

// The voice must be tested first: a voice entry has a null field, and following it would be
// undefined. The index, 0 to 3 in the table, goes directly into colourvoice.
Colour& colourOf(TavuUtilisateur& user, const ColourPicker& picker) {
  return picker.voice >= 0 ? user.colourvoice[picker.voice] : user.*(picker.field);
}

// Voices count from 0 in the record and from 1 on the page, so voice 0 reads "voie 1". Controls
// and grid both call this, which keeps their label names equal.
std::string voiceLabel(int voice) { return wxString::Format("voie %d", voice + 1).utf8_string(); }

// --- interpretation ---------------------------------------------------
constexpr const char* kTextVolume = "cbinterpreteNuanceTexte";
constexpr const char* kAntiBounce = "cbAntiparasite";
// None of these is inverted, so a tick means a set field. Their ids, 2027 to 2032, sit between the
// two spins of the page, 2026 and 2033.
const std::array<UserBox, 6> kInterpretationBoxes{{
    {"cbinterpretePedale", 2027, "Pedale", &TavuUtilisateur::playpedal, false,
     "Si selectionne, la pedale de la partition est automatiquement jouee au niveau medium quand elle apparait sur "
     "la partition (signe Ped et *)."},
    {"cboffselecteur", 2028, "Jeu tuile", &TavuUtilisateur::offselecteur, false,
     "Si selectionne, une note ne se fait arreter que par son selecteur (permet un jeu plus tuile). Sinon, elle peut "
     "aussi se faire arreter sur sa date de fin par un demarrage d'un autre selecteur (jeu plus rigoureux)."},
    {"cbmodealterne", 2029, "Mode alterne", &TavuUtilisateur::switchMode, false,
     "Si selectionne, il faut obligatoirement alterner les selecteurs principaux pour progresser dans la "
     "paritition.\nCe mode est utile pour pouvoir broder sur une partition."},
    {"cbstopoff", 2030, "Jeu synchrone", &TavuUtilisateur::offoff, false,
     "Si selectionne, un arret de note peu arreter des notes en attente, creant un jeu synchrone (preference a la "
     "rigueur verticale harmonique des accords).\nSi deselectionne, seul des debuts de notes peuvent arreter des "
     "notes en attente (preference au phrase horizontal des lignes melodiques).\nExemple : une voie contenant une "
     "mesure avec deux blanches superposees a 4 noires. La premiere blanche s'arretra sur l'arret de la deuxieme "
     "noire, ou sur le debut de la deuxieme blanche."},
    {"cbinterpreteAccord", 2031, "Translateur", &TavuUtilisateur::playchord, false,
     "Si selectionne, les accords de la partition sont transmis au Translateur.\n"},
    {"cbnoteon_only", 2032, "Jeu toujours lie", &TavuUtilisateur::noteononly, false,
     "Si selectionne, les nonote-off ne sont pas traites. Seules les note-on permettent de gerer la partition.\n "
     "Cela permet d'avoir un jeu lie en permanence, meme avec un peripherique d'entree qui ne gere pas la duree de "
     "la note."},
}};

// --- playing parameters -----------------------------------------------
constexpr const char* kDefaultVol = "cbDefaultVol";
constexpr const char* kRandomDelay = "cbRandomDelay";
constexpr const char* kRandomVol = "cbRandomVol";
constexpr const char* kCompensChord = "cbCompensChord";
constexpr const char* kFineTuning = "finetuning";
constexpr const char* kZeroAlea = "cbzeroAlea";
constexpr const char* kOffDelay = "cxoffDelay";
constexpr const char* kCompression = "cbcompression";
// Used both for working out the fine tuning's limits and for sending it, so the ports that receive
// a tuning are the ones the limits took into account. The hardware's finetune must have at least
// this many entries.
constexpr int kPorts = 12;

// --- transposition ----------------------------------------------------
constexpr const char* kTranspose = "cbvaleur";
constexpr const char* kTransposeSelectors = "cbselecteurCellule";
constexpr const char* kResetTranspose = "cbresettranspose";
}  // namespace

// Reduces the toolkit's many languages to the two that are stored. Whatever lies outside the
// French range, including a language that is neither French nor English, counts as English.
int storedLanguageOfToolkit(int toolkitLanguage) {
  // The toolkit numbers French and its regional variants together.
  return toolkitLanguage >= wxLANGUAGE_FRENCH && toolkitLanguage <= wxLANGUAGE_FRENCH_SWISS ? kStoredFrench
                                                                                            : kStoredEnglish;
}

PageDescription languagePage() {
  PageDescription page;
  page.type = pageLanguage;
  page.controls = {
      labelSpec("language"),
      choiceSpec(kLanguage, 2026, ChoiceListId::language,
                 "Permet de choisir la langue de l'interface.\nNe prend effet qu'au demarrage du programme."),
      labelSpec("Nom note"),
      choiceSpec(kNoteNames, 2027, ChoiceListId::noteNameStyle,
                 "Permet de choisir le type d'affichage des notes.\nLatin = Do Re Mi, etc...\nAnglo-saxon : A B C, "
                 "etc...\nNumerique : 1..127 suivant le standard MIDI."),
      box(kOffsetProg, 2028, "Premier program = un",
          "Permet de numeroter les programmes de sons a partir de zero ou a partir de 1, suivant l'habitude de "
          "l'utilisateur et/ou le mode d'emploi de l'expandeur.\n"),
      box(kRelativePath, 2030, "Sauvegarde des chemins de fichier en relatif",
          "Les fichiers externes sont stockes relativement aux repertoires de leur container (exemple : le fichier "
          "de Sound-font du Materiel est sauvegarde par raport au repertoire du fichier Materiel.\nCette option "
          "permet d'echanger ou de deplacer le fichiers globalement sans souci."),
  };
  page.rowGap = 2;
  page.rows = {{label("language"), kLanguage}, {label("Nom note"), kNoteNames}};
  page.grids = {grid(1, 2, {{kOffsetProg}, {kRelativePath}})};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuUtilisateur& user = userOf(context);
    const ChoiceList& languages = context.list(ChoiceListId::language);
    // The language shown is the one the application runs in, not a field of the record. The
    // comparison serves as the list position, 0 or 1, so the list must have French second; the
    // save relies on the same order.
    values[kLanguage].text = choiceEntry(languages, storedLanguageOfToolkit(getAppLanguage()) == kStoredFrench);
    values[kNoteNames].text = choiceEntry(context.list(ChoiceListId::noteNameStyle), user.nomnote);
    values[kOffsetProg].number = user.offsetprog != 0;
    values[kRelativePath].number = user.relativepath != 0;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    TavuUtilisateur& user = userOf(context);
    const int language = choicePosition(context.list(ChoiceListId::language), values.at(kLanguage).text);
    // Any position other than 1 gives English. The choice leaves through the effects, since the
    // record has no part in it.
    effects.language = language == 1 ? kStoredFrench : kStoredEnglish;
    user.nomnote = savedChoice(values, kNoteNames, context.list(ChoiceListId::noteNameStyle), user.nomnote);
    user.offsetprog = values.ticked(kOffsetProg);
    user.relativepath = values.ticked(kRelativePath);
    // Set on each save of this page, because offsetprog decides whether programme numbers start at
    // zero or at one and no comparison is made with its former value.
    effects.rebuildProgrammes = true;
    return true;
  };
  return page;
}

PageDescription notationPage() {
  PageDescription page;
  page.type = pageNotation;
  page.controls = {labelSpec("Taille texte chant"),  labelSpec("Taille texte info"), labelSpec("Taille note solfege"),
                   labelSpec("Lignes par page"),     labelSpec("Unites par ligne"),  labelSpec("Solfege proportionnel"),
                   labelSpec("Solfege regroupement")};
  // The controls are taken from the same tables that the fill and the save go through, so an entry
  // cannot be shown without also being read and stored. Only the grid below names them one by one.
  for (const NotationSpin& spin : kNotationSpins)
    page.controls.push_back(spinSpec(spin.name, spin.id, spin.min, spin.max, spin.help));
  for (const UserBox& b : kNotationBoxes) page.controls.push_back(box(b.name, b.id, b.label, b.help));
  page.grids = {
      grid(4, 6,
           {{label("Taille texte chant"), "cbTailleTexteChant", label("Taille texte info"), "cbTailleTexteInfo"},
            {label("Taille note solfege"), kNoteSize, label("Lignes par page"), "cbLigneParPage"},
            {label("Unites par ligne"), "cbUniteParLigne", "", "cbchiffrage_abrege"},
            {label("Solfege proportionnel"), "cbProportionnalite", label("Solfege regroupement"), "cbRegroupement"},
            {"cbsynthesegraphique", "cbvoiegraphique", "cbaffichevoie", "cbaffichesynthese"},
            {"cbaffichetexte", "cbaffichenote", "cbafficheAccord", "cbafficheNomAccord"}})};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuUtilisateur& user = userOf(context);
    // Comparing with a std::string compares the characters; two const char* would compare
    // addresses. Only the notation size is divided: a stored 24 shows as 12, while a song text
    // size of 24 shows as 24.
    for (const NotationSpin& spin : kNotationSpins)
      values[spin.name].number = user.*(spin.field) / (spin.name == std::string(kNoteSize) ? 2 : 1);
    fillBoxes(user, values, kNotationBoxes.begin(), kNotationBoxes.end());
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuUtilisateur& user = userOf(context);
    for (const NotationSpin& spin : kNotationSpins) {
      const int scale = spin.name == std::string(kNoteSize) ? 2 : 1;
      // A reference into the record, so the assignment below stores the result directly. The
      // present value is divided before it is passed on and the outcome multiplied after, which
      // keeps the limits on the shown scale: 12 on the page is stored as 24.
      int& field = user.*(spin.field);
      // An odd stored size shows halved and goes back even.
      field = savedSpin(values, spin.name, field / scale, 0, spin.min, spin.max) * scale;
    }
    saveBoxes(user, values, kNotationBoxes.begin(), kNotationBoxes.end());
    return true;
  };
  return page;
}

PageDescription scoreColoursPage() {
  PageDescription page;
  page.type = pageScoreColours;
  // The pickers all share the id 2199, so they are told apart by name and not by id. The buttons
  // further down have ids of their own, 2200 to 2202.
  for (const ColourPicker& picker : kPickers)
    if (picker.voice < 0) {
      page.controls.push_back(labelSpec(picker.label));
      page.controls.push_back({picker.name, 2199, ControlKind::colour});
    }
  page.controls.push_back(labelSpec("Shema de couleur"));
  for (std::size_t i = 0; i < kSchemeButtons.size(); ++i)
    page.controls.push_back({kSchemeButtons[i], 2200 + static_cast<int>(i), ControlKind::button, kSchemeButtons[i]});
  for (const ColourPicker& picker : kPickers)
    if (picker.voice >= 0) {
      page.controls.push_back(labelSpec(voiceLabel(picker.voice)));
      page.controls.push_back({picker.name, 2199, ControlKind::colour});
    }
  // Six columns make three pairs of label and picker on a line. The two empty cells of the fifth
  // line bring voices 3 and 4 under voices 1 and 2, and those of the last line put each button in
  // a picker column.
  page.grids = {
      grid(6, 6,
           {{label("barre de systeme"), "cpscore_couleur_barreSysteme", label("barre de mesure"),
             "cpscore_couleur_barreMesure", label("barre de temps"), "cpscore_couleur_barreTemps"},
            {label("lignes tonalite"), "cpscore_couleur_ligneTon", label("note inactive"),
             "cpscore_couleur_syntheseNormal", label("note active"), "cpscore_couleur_syntheseActif"},
            {label("note repere"), "cpscore_couleur_syntheseRepere", label("ligne"), "cpscore_couleur_barreLigne",
             label("texte"), "cpscore_couleur_texte"},
            {label("fond"), "cpscore_couleur_background", label(voiceLabel(0)), "cpscore_couleur_voie0",
             label(voiceLabel(1)), "cpscore_couleur_voie1"},
            {"", "", label(voiceLabel(2)), "cpscore_couleur_voie2", label(voiceLabel(3)), "cpscore_couleur_voie3"},
            {label("Shema de couleur"), "Noir", "", "Gris", "", "Blanc"}})};
  page.fill = [](const PageContext& context, PageValues& values) {
    // Not const, although the fill only reads, because colourOf returns a reference that the save
    // writes through.
    TavuUtilisateur& user = userOf(context);
    for (const ColourPicker& picker : kPickers) values[picker.name].text = colourToString(colourOf(user, picker));
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuUtilisateur& user = userOf(context);
    for (const ColourPicker& picker : kPickers) {
      // An unset colour (the score's default) stays unset until one is picked.
      Colour& field = colourOf(user, picker);
      // Without this test, the text shown for an unset colour would be read back and stored as a
      // chosen one on the first OK. Colours that are already set are read back whether they
      // changed or not.
      if (!field.set && !values.changed(picker.name)) continue;
      const Colour picked = colourFromString(values.at(picker.name).text);
      // A text that gives no colour leaves the field as it was, so a failed reading cannot unset
      // it.
      if (picked.set) field = picked;
    }
    return true;
  };
  page.onButton = [](const PageContext&, const std::string& button, PageValues& values) {
    const auto scheme =
        std::find_if(kSchemeButtons.begin(), kSchemeButtons.end(), [&](const char* name) { return button == name; });
    // False tells that the button is not one of the schemes and that no value was touched; true
    // comes only after the whole scheme has been put into the values.
    if (scheme == kSchemeButtons.end()) return false;
    const std::size_t column = scheme - kSchemeButtons.begin();
    for (const ColourPicker& picker : kPickers) {
      // Passing through a Colour gives the text the same form as in the fill, whether the table
      // holds a name or an rgb() form. "Gris" is column 1, so the background takes "LIGHT GREY".
      // The record itself stays as it is until the save.
      values[picker.name].text = colourToString(colourFromString(picker.schemes[column]));
      // Needed for colours that are still unset: the save skips those unless they are marked, and
      // the scheme would be lost for them.
      values.markChanged(picker.name);
    }
    return true;
  };
  return page;
}

PageDescription interpretationPage() {
  PageDescription page;
  page.type = pageInterpretation;
  page.controls = {
      spinSpec(kTextVolume, 2026, 0, 127,
               "Taux d'influence des nuances de la partition sur le volume maitre de la table de mixage.\nCes nuances "
               "sont ppp, pp, p, mp, mf, f, ff, fff."),
  };
  for (const UserBox& b : kInterpretationBoxes) page.controls.push_back(box(b.name, b.id, b.label, b.help));
  page.controls.push_back(spinSpec(
      kAntiBounce, 2033, 0, 127,
      "Valeur anti-rebond des selecteurs de partition : evite qu'un doigt qui glisse ne declenche un selecteur "
      "voisin quand le mode n'est pas alterne.\n0 desactive l'anti-rebond, 64 reduit tres fortement le risque."));
  page.controls.push_back(labelSpec("Nuances"));
  page.controls.push_back(labelSpec("Antiparasite"));
  // The grid alone decides the places, so it does not matter that the two labels are added after
  // the spins they describe.
  page.grids = {grid(2, 5,
                     {{"cbmodealterne", "cbstopoff"},
                      {"cboffselecteur", "cbnoteon_only"},
                      {"cbinterpretePedale", "cbinterpreteAccord"},
                      {label("Nuances"), kTextVolume},
                      {label("Antiparasite"), kAntiBounce}})};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuUtilisateur& user = userOf(context);
    values[kTextVolume].number = user.playtextvolume;
    values[kAntiBounce].number = user.mindelay;
    fillBoxes(user, values, kInterpretationBoxes.begin(), kInterpretationBoxes.end());
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuUtilisateur& user = userOf(context);
    user.playtextvolume = savedSpin(values, kTextVolume, user.playtextvolume, 0, 0, 127);
    // The anti-bounce value is kept in mindelay. The limits repeat those given to the two spins
    // above and have to change along with them.
    user.mindelay = savedSpin(values, kAntiBounce, user.mindelay, 0, 0, 127);
    saveBoxes(user, values, kInterpretationBoxes.begin(), kInterpretationBoxes.end());
    return true;
  };
  return page;
}

PageDescription trackHandlingPage() {
  // Only the type and the save are set: the page has no controls, and so neither a layout nor a
  // fill.
  PageDescription page;
  page.type = pageTrackHandling;
  // Nothing to change: the save only answers a stray OK.
  page.save = [](const PageContext&, const PageValues&, SaveEffects&) { return true; };
  return page;
}

PageDescription playingParametersPage() {
  PageDescription page;
  page.type = pagePlayingParameters;
  // The engine takes the user's tuning plus each port's own within
  // -8192..8191: the spin offers only what keeps every port's sum inside.
  const TavuSolution* solution = currentSolution;
  // Both start from 0, so ports tuned all to one side still leave the other limit at its full
  // extent. Without a solution or hardware they stay 0 and the spin offers -8192 to 8191. The
  // limits are worked out when the page is built and do not follow a later change of the ports.
  int highestPort = 0, lowestPort = 0;
  if (solution && solution->hardware)
    for (int port = 0; port < kPorts; ++port) {
      highestPort = std::max(highestPort, solution->hardware->finetune[port]);
      lowestPort = std::min(lowestPort, solution->hardware->finetune[port]);
    }
  // With ports between -100 and 500, the spin goes from -8092 to 7691: 7691 + 500 is 8191, and
  // -8092 - 100 is -8192.
  const int fineMax = std::min(16380, 8191 - highestPort);
  // The outer min keeps the range from turning over when the ports lie very far apart. With ports
  // at 9000 and -9000 the upper limit is -809 and the lower one would be 808; both become -809, a
  // range of one value.
  const int fineMin = std::min(fineMax, std::max(-16380, -8192 - lowestPort));
  ControlSpec fine = spinSpec(kFineTuning, 2075, fineMin, fineMax,
                              "Accord fin du LA4 commun a tous les ports MIDI. Se rajoute a l'accord fin regle dans "
                              "chaque port.\n16000 = 1/2 ton\n1000 est une valeur perceptible communement.");
  // The one live control of the page, and the one onSlide answers to. It is also the only spin
  // here that does not wrap.
  fine.live = true;
  page.controls = {
      labelSpec("Velocite par defaut"),
      spinSpec(kDefaultVol, 2026, 1, 127,
               "Quand une velocite n'est pas specifiee explicitement, elle prendra cette valeur par defaut. La valeur "
               "est comprise entre 1 et 127.",
               true),
      labelSpec("Delai aleatoire"),
      spinSpec(kRandomDelay, 2027, 0, 1000,
               "Quand un accord est joue, un delai peut etre genere entre chaque note de l'accord.\nLa valeur du "
               "delai est aleatoire et comprise entre 0 et la valeur saisie dans ce champ.\nLa valeur est en "
               "millisecondes",
               true),
      labelSpec("Velocite aleatoire"),
      spinSpec(kRandomVol, 2028, 0, 100,
               "Quand un accord est joue, la velocite de chaque note de l'accord  est modifiee aleatoirement.\nLa "
               "valeur de cette modification est comprise entre 0 et la valeur saisie dans ce champ.\nLa valeur est "
               "comprise entre 0 (pas de modification) et 127 (tres aleatoire)",
               true),
      labelSpec("Compensation velocite des accords"),
      spinSpec(kCompensChord, 2029, 0, 100,
               "Quand un accord est joue, la velocite de chaque note de l'accord  est modifiee en fonction du nombre "
               "de notes de l'accord.\nCela permet d'avoir une homogeneite du volume enter deux accords, meme si le "
               "nombre de notes de l'accord change.\nUne valeur de 0 ne modifie pas la velocite : recommande pour des "
               "Partitions bien equilibree. Une valeur de 20 est utile en mode translateur.",
               true),
      labelSpec("Accord"),
      fine,
      box(kZeroAlea, 2031, "Pas d'aleatoire sur la premiere note de l'accord",
          "Permet de de n'appliquer l'aleatoire que sur les notes secondaires de l'accord, pas sur sa note "
          "principale (la premiere)."),
      box(kOffDelay, 2032, "Repercution du delai de demarage d'une note sur l'arret",
          "Si coche, le delai de demarrage d'une note est repercute automatiquement sur son arret."),
      labelSpec("Compression velocite partition / translateur"),
      choiceSpec(kCompression, 2033, ChoiceListId::none,
                 "Les velocites lues dans la partition et dans le translateur sont compressees par cette courbe, par "
                 "exemple pour supprimer toute nuance ecrite dans une partition et laisser le musicien libre."),
  };
  page.rowGap = 7;
  page.rows = {{label("Velocite par defaut"), kDefaultVol},
               {label("Delai aleatoire"), kRandomDelay},
               {label("Velocite aleatoire"), kRandomVol},
               {label("Compensation velocite des accords"), kCompensChord},
               {label("Accord"), kFineTuning},
               {kZeroAlea, kOffDelay},
               {label("Compression velocite partition / translateur"), kCompression}};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuUtilisateur& user = userOf(context);
    values[kDefaultVol].number = user.params.vol.effective;
    values[kRandomDelay].number = user.params.randomdelay.effective;
    values[kRandomVol].number = user.params.randomvol.effective;
    values[kCompensChord].number = user.compenschord;
    // The list is made anew on each fill, so curves added or renamed since the page was built
    // appear. "(no)" comes first, which is why the positions are shifted by 1: a compressor of -1
    // shows "(no)" and 0 shows the first curve.
    const ChoiceList curves = curveEntries(userDocument, {"(no)"});
    values[kCompression].items = curves;
    // A curve deleted since, or a stray negative number, shows as none.
    values[kCompression].text = choiceEntry(curves, user.compressor < user.curves.count() ? user.compressor : -1, 1);
    values[kZeroAlea].number = user.zeroalea != 0;
    values[kOffDelay].number = user.offdelay != 0;
    values[kFineTuning].number = user.finetune;
  };
  page.save = [fineMin, fineMax](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuUtilisateur& user = userOf(context);
    // Each tuple holds a pointer into the record, so writing through `pair` changes the record
    // although the tuple is a copy. The limits repeat those of the three spins above and have to
    // change along with them.
    for (auto [name, pair, min, max] : {std::tuple{kDefaultVol, &user.params.vol, 1, 127},
                                        std::tuple{kRandomDelay, &user.params.randomdelay, 0, 1000},
                                        std::tuple{kRandomVol, &user.params.randomvol, 0, 100}}) {
      pair->effective = savedSpin(values, name, pair->effective, 0, min, max);
      // The page shows only `effective`. Copying it into `own` keeps the two equal at the user's
      // level after each save.
      pair->own = pair->effective;
    }
    user.compenschord = savedSpin(values, kCompensChord, user.compenschord, 0, 0, 100);
    const ChoiceList curves = curveEntries(userDocument, {"(no)"});
    // The list is built again, and the shift of 1 is taken off to return from a position to a
    // curve number: the second entry is curve 0. The max lets nothing below -1 into the record, -1
    // being the value for no curve.
    user.compressor = std::max(-1, choicePosition(curves, values.at(kCompression).text, 1));
    // Uses the limits captured when the page was built, so the number is held to the same range
    // that the spin offered, even if the ports were tuned since.
    user.finetune = savedSpin(values, kFineTuning, user.finetune, 0, fineMin, fineMax);
    user.zeroalea = values.ticked(kZeroAlea);
    user.offdelay = values.ticked(kOffDelay);
    return true;
  };
  // Heard at once, the record waits for OK; a fill sends the stored value.
  page.onSlide = [](const PageContext&, const std::string& control, int value) {
    if (control != kFineTuning) return;
    // Read again on each call and not captured from the builder, since the current solution or its
    // hardware may have been replaced or closed while the page stays open.
    const TavuSolution* solution = currentSolution;
    if (!solution || !solution->hardware) return;
    // The user's value and the port's own go out as two separate numbers, for each port, so a
    // port's own tuning is kept while the common one slides.
    for (int port = 0; port < kPorts; ++port) sendFineTuning(port, value, solution->hardware->finetune[port]);
  };
  return page;
}

PageDescription tempoPage() {
  PageDescription page;
  page.type = pageTempo;
  // The name of this box is written out in the control, the grid, the fill and the save; all four
  // have to agree.
  page.controls = {box("cbvolumeTempo", 2026, "Amplitude du tempo = volume principal",
                       "Permet de modifier le volume MIDI principal de la table de mixage en fonction de la velocite "
                       "de la touche de tempo ou de l'amplitude de la battue.\n")};
  page.grids = {grid(1, 5, {{"cbvolumeTempo"}})};
  page.fill = [](const PageContext& context, PageValues& values) {
    values["cbvolumeTempo"].number = userOf(context).volumetempo != 0;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    userOf(context).volumetempo = values.ticked("cbvolumeTempo");
    return true;
  };
  return page;
}

PageDescription transpositionPage() {
  PageDescription page;
  page.type = pageTransposition;
  page.controls = {
      labelSpec("Valeur de la Transposition"),
      spinSpec(kTranspose, 2026, -48, 48, "valeur courante de la transposition en nombre de demi-tons.", true),
      box(kTransposeSelectors, 2027, "Transposition des selecteurs",
          "Permet de selectionner les selecteurs de cellule aussi. Sinon, les selecteurs ne sont pas deplaces lors "
          "d'une transposition.\nCette option peut-etre utile si les selecteurs de cellule correspondent a un mode "
          "en Do, et qu'on veut avoir une correspondance directe en transposant."),
      box(kResetTranspose, 2028, "Reset ouverture fichier",
          "Permet de remettre a zero la transposition a chaque ouverture de partition ou de translateur."),
  };
  page.rowGap = 2;
  page.rows = {{label("Valeur de la Transposition"), kTranspose}, {kTransposeSelectors, kResetTranspose}};
  page.fill = [](const PageContext& context, PageValues& values) {
    const TavuUtilisateur& user = userOf(context);
    // Shows the transposition as it was at this moment. Since it can change elsewhere while the
    // page is open, the number on the page may lag behind the record.
    values[kTranspose].number = user.transpose;
    values[kTransposeSelectors].number = user.transposeselecteur != 0;
    values[kResetTranspose].number = user.resettranspose != 0;
  };
  page.save = [](const PageContext& context, const PageValues& values, SaveEffects&) {
    TavuUtilisateur& user = userOf(context);
    // The menus and triggers transpose without refilling the page: what it
    // showed since is no order to go back.
    if (values.changed(kTranspose)) setTransposition(values.at(kTranspose).number, true);
    // These two are stored after the transposition has been applied, so setTransposition runs
    // while the record still holds their former values. Unlike the transposition, they are written
    // on each save, changed or not.
    user.transposeselecteur = values.ticked(kTransposeSelectors);
    user.resettranspose = values.ticked(kResetTranspose);
    return true;
  };
  return page;
}

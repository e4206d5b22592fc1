/*
 * Finds what to show for a selected tree item, its help text and settings page, in one constant
 * table per document kind. findDispatchRow picks the table through rowsOf and scans it from the
 * top, so the first row that fits wins. The translator and score tables begin with a common block
 * of rows from sharedDocumentRows, which withRows extends with their own. The tables are filled
 * once, during static initialisation, and never change afterwards, so a returned row pointer stays
 * valid while the program runs. A lookup made from another file's static initialiser could come
 * before they are filled.
 */
#include "app/trees/tree_dispatch.h"

#include <algorithm>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/records/document_kind.h"

// A const at namespace scope is local to its file by default; the extern declaration in the
// header, included above, is what lets other files link to this one. The two literals are joined
// as they stand, so the space that ends the first keeps "dans" and "la" apart.
const char* const kAddItemsHint =
    "Vous pouvez ajouter des items a cette liste avec le menu Edition/Ajouter, ou bien avec son icone associe dans "
    "la barre d'outils.";

namespace {
using Rows = std::vector<TreeDispatchRow>;

// These texts are named because more than one table uses them, or, for the last two, because the
// shared rows do. They are plain pointers to literals, set before any dynamic initialisation, so
// they are ready when the vectors below are built from them.
const char* const kChannelSettings = "Reglages des parametres d'un canal MIDI (timbre, ...)\n";
const char* const kMusicalSettings = "Reglages des parametres musicaux (timbres, ...)\n";
const char* const kCurveTable = "Table de reglage pour les courbes de transformation\n";
const char* const kCurveTables = "Collection de tables de reglage pour les equaliseurs et les compresseurs\n";
const char* const kProgrammeSets = "Collection de reglages des parametres des canaux MIDI (timbre, ...)\n";
const char* const kPresetLists = "Collection de de listes de reglages des parametres des canaux MIDI (timbre, ...)\n";
const char* const kChannelsFolder = "Reglages des parametres des canaux MIDI (timbre, ...)\n";
const char* const kTrackNames = "Reglage des noms des pistes\n";
const char* const kDegrees = "Notation des degres chromatiques\n";

// Order matters where a kind has several rows: those with a definite extra must stand before the
// one with -1, which would otherwise catch everything. A kindJoystick item with extra 0 gets the
// first joystick's text, while extra 1 fails that row and falls to the "deuxieme joystick" one.
// For kindJoystickAxis, 0 and 1 have their own rows and 2 lands on the general text. Rows with the
// number flag end their text in "nr " so that the number can follow directly: extra 0 reads "nr
// 1".
const Rows hardwareRows = {
    {kindSlider, -1, "Table de reglage pour les equaliseurs et compresseurs et les processeurs\n", false, false,
     pageCurveTable},
    {kindProcessor, -1, "Processeur de message entrant\n", true, false, pageMidiProcessor},
    {kindBalance, -1, "Equilibrage clavier", false, false, pageKeyboardBalance},
    {kindProgramme, -1, kChannelSettings, false, false, pageChannelSettings},
    {kindSetting, -1,
     "Reglages des parametres musicaux (timbres, ...)\n.NOTE IMPORTANTE : Ces reglages ne passent pas par les "
     "filtres MIDI !.\nCela permet de regler des parametres rendus innaccessibels aux utilisateurs par les filtres.",
     false, false, pageMusicalParameters},
    {kindSliderFolder, -1,
     "Collection de tables de reglage pour les equaliseurs, les compresseurs et les processeurs\n", true, false,
     pageNone},
    {kindProcessorFolder, -1, "Liste de Processeurs a executer pour chaque message entrant\n", true, false, pageNone},
    {kindBalanceFolder, -1, "Liste d'equilibrages des claviers connectes a ce port Midi-In\n", true, false, pageNone},
    {kindProgrammeSetFolder, -1, kChannelsFolder, true, false, pageNone},
    {kindNamedProgrammeSet, -1, kProgrammeSets, false, false, pageNameOnly},
    {kindPresetFolder, -1, kPresetLists, false, false, pagePresets},
    {kindHardwareRoot, -1, "Racine du parametrage du Materiel a utiliser\n", false, false, pageNone},
    {kindMidiInHeading, -1, "Parametrage des entrees MIDI", false, false, pageNone},
    {kindMidiOutHeading, -1, "Parametrage des sorties MIDI", false, false, pageNone},
    {kindMidiInPort, -1, "Parametrage de l'entree MIDI nr ", false, true, pageMidiIn},
    {kindJoystickHeading, -1, "Parametrage de la surface de controle geree par la souris ou les joysticks", false,
     false, pageJoystickDll},
    {kindJoystick, 0, "Parametrage du premier joystick ou de la souris", false, false, pageJoystickVelocity},
    {kindJoystick, -1, "Parametrage du deuxieme joystick ", false, false, pageJoystickVelocity},
    {kindJoystickAxis, 0, "Parametrage de l'axe X du premier joystick, ou de l'axe horizontal de la souris", false,
     false, pageJoystickAxis},
    {kindJoystickAxis, 1, "Parametrage de l'axe Y du premier joystick, ou de l'axe vertical de la souris", false, false,
     pageJoystickAxis},
    {kindJoystickAxis, -1, "Parametrage de l'axe du joystick", false, false, pageJoystickAxis},
    {kindMidiOutPort, -1, "Parametrage de la sortie MIDI nr ", false, true, pageMidiOut},
    {kindDefaultsHeading, -1, "Valeurs par defaut", false, false, pageDefaultChannels},
    {kindEqualiserHeading, -1, "Equaliseurs et compresseurs en Entree et Sortie", false, false,
     pageEqualiserCompressor},
    {kindMidiOptionsHeading, -1, "Reglage du materiel\n", false, false, pageMidiOptions},
    {kindMidiThruHeading, -1,
     "Reglage du Midi Thru : transmission des donnees non traitees des entrees Midi vers sortie Midi.", false, false,
     pageMidiThru},
    {kindSoundfontSynth, -1, "Parametrage du synthetiseur SF2", false, false, pageSf2Synth},
    {kindVstiHeading, -1, "Parametrage des sorties VSTi (logiciel synthetiseur d'instrument au format VST)", false,
     false, pageNone},
    {kindVstiSlot, -1, "Parametrage du VSTi nr ", false, true, pageVstiOutput},
    {kindAudioInstrument, -1, "Parametrage de l'instrument audio", false, false, pageAudioInstrument},
    {kindAudioInterface, -1, "Parametrage de l'interface audio pour les synthetiseurs SF2 et VST", false, false,
     pageAudioInterface},
    {kindReverbChorusHeading, -1, "Parametrage de la reverberation et du chorus", false, false, pageReverbChorus},
    {kindComputerKeyboard, -1,
     "Reglages de l'emulateur de clavier MIDI avec le clavier de l'ordinateur. Chaque combinaison de touche peut "
     "etre affectee a une note et a une velocite. Il est aussi possible d'affecter une combinaison de touche pour "
     "decaler en hauteur ou en volume.\nCes raccourcis sont actifs sur la fenetre de visualisation clavier des "
     "entrees/sorties.",
     false, false, pageComputerKeyboard},
    {kindShortcut, -1,
     "Une combinaison de touche peut etre affectee a une note et a une velocite. Il est aussi possible d'affecter "
     "une combinaison de touche pour decaler en hauteur ou en volume.\nCes raccourcis sont actifs sur la fenetre de "
     "visualisation clavier des entrees/sorties.",
     false, false, pageComputerKey},
};

// Each kind occurs once here and takes any extra, so the order of these rows is free. The help
// text does not depend on a page: kindScoreHeading has a text with pageNone, so it is explained
// while the panel stays empty. Kinds without a row, such as kindUserRoot or
// kindTransposeUpHeading, give a null lookup, which is a different result from a row with
// pageNone.
const Rows userRows = {
    {kindSlider, -1, kCurveTable, false, false, pageCurveTable},
    {kindProgramme, -1, kChannelSettings, false, false, pageChannelSettings},
    {kindSetting, -1, kMusicalSettings, false, false, pageMusicalParameters},
    {kindNote, -1, "Reglages de la note d'un accord\n", false, false, pageChordNote},
    {kindChord, -1, "Reglages d'un accord\n", false, false, pageChord},
    {kindOwnedChord, -1, "Reglages d'un accord\n", false, false, pageChord},
    {kindSelector, -1, "Reglages du selecteur de l'objet\n", false, false, pageSelector},
    {kindMapping, -1, "Reglages d'un Translateur global propre a l'utilisateur\n", false, false, pageTranslator},
    {kindSequence, -1, "Reglages d'une Sequence globale propre a l'utilisateur\n", false, false, pageSequence},
    {kindSliderFolder, -1, kCurveTables, true, false, pageNone},
    {kindProgrammeSetFolder, -1, kChannelsFolder, true, false, pageNone},
    {kindNamedProgrammeSet, -1, kProgrammeSets, false, false, pageNameOnly},
    {kindNoteFolder, -1, "Reglages des notes d'un accord\n", true, false, pageNone},
    {kindChordFolder, -1, "Reglages des Accords\n", true, false, pageNone},
    {kindSequenceFolder, -1, "Reglages des Sequences propres a l'utilisateur\n", true, false, pageNone},
    {kindMappingFolder, -1, "Reglages des Translateurs propres a l'utilisateur\n", true, false, pageNone},
    {kindPresetFolder, -1, kPresetLists, false, false, pagePresets},
    {kindMiscHeading, -1, "Reglages des parametres linguistiques et autres\n", false, false, pageLanguage},
    {kindMixerHeading, -1,
     "Table de mixages des pistes.\nLe nom des pistes se regle dans l'onglet Partition et/ou Translateur.\n", false,
     false, pageMixer},
    {kindTransposeHeading, -1, "Reglages de la transposition\n", false, false, pageTransposition},
    {kindTempoHeading, -1, "Reglages du tempo\n", false, false, pageTempo},
    {kindScoreHeading, -1, "Reglages des partitions\n", false, false, pageNone},
    {kindNotationHeading, -1, "Reglage de la notation des partitions\n", false, false, pageNotation},
    {kindColoursHeading, -1, "Reglage de la couleur des partitions\n", false, false, pageScoreColours},
    {kindScoreSettingsHeading, -1, "Reglages de l'interpretation des partitions\n", false, false, pageInterpretation},
    {kindScoreVoice, -1, "Reglages du traitement des pistes dans la partition\n", false, false, pageTrackHandling},
    {kindMainSelectorHeading, -1, "Reglages des selecteurs permettant de jouer la partition\n", false, false, pageNone},
    {kindAllNotesOffHeading, -1, "Arret de toutes les notes\n", false, false, pageNone},
    {kindExpressionHeading, -1, "Reglages des parametres d'interpretation\n", false, false, pagePlayingParameters},
};

// The rows the translator and the score trees share.
Rows sharedDocumentRows() {
  // Built anew at each call, so the translator and score tables own separate copies. A row added
  // here appears in both, ahead of their own rows. The user table does not draw on this block: it
  // repeats several of these kinds with its own wording, so a change meant for all three trees
  // must be made there too.
  return {
      {kindSlider, -1, kCurveTable, false, false, pageCurveTable},
      {kindProgramme, -1, kChannelSettings, false, false, pageChannelSettings},
      {kindSetting, -1, kMusicalSettings, false, false, pageMusicalParameters},
      {kindNote, -1, "Reglages de la Note d'un accord\n", false, false, pageChordNote},
      {kindChord, -1, "Reglages d'un Accord\n", false, false, pageChord},
      {kindOwnedChord, -1, "Reglages d'un Accord\n", false, false, pageChord},
      {kindSelector, -1, "Reglages du Selecteur de l'objet\n", false, false, pageSelector},
      {kindSliderFolder, -1, kCurveTables, true, false, pageNone},
      {kindProgrammeSetFolder, -1, kChannelsFolder, true, false, pageNone},
      {kindNoteFolder, -1, "Reglages des Notes d'un Accord\n", true, false, pageNone},
      {kindChordFolder, -1, "Reglages des Accords\n", true, false, pageNone},
      {kindTrackNames, -1, kTrackNames, false, false, pageTrackNames},
      {kindTranslatorDefaults, -1, kDegrees, false, false, pageDegrees},
  };
}

// Takes the first list by value so that it can grow in place: the temporary from
// sharedDocumentRows is moved in and extended without touching the caller's data. The second list
// is only read, and its rows are copied.
Rows withRows(Rows rows, const Rows& more) {
  // Appending keeps the shared rows in front. As they all take any extra, a row in the second list
  // for a kind they already have would never be reached.
  rows.insert(rows.end(), more.begin(), more.end());
  // Returning the parameter moves the vector out, so the rows are not copied again here.
  return rows;
}

// The 13 shared rows followed by 8 of its own, 21 in all. The records and their folders are
// separate kinds: the folder rows carry the hint on adding items and clear the panel, while the
// record rows open a page without the hint.
const Rows translatorRows =
    withRows(sharedDocumentRows(), {
                                       {kindMapping, -1, "Reglages d'un Translateur\n", false, false, pageTranslator},
                                       {kindSequence, -1, "Reglages d'une Sequence \n", false, false, pageSequence},
                                       {kindCell, -1, "Reglages d'une Cellule\n", false, false, pageCell},
                                       {kindStyle, -1, "Reglages d'un Style\n", false, false, pageStyle},
                                       {kindSequenceFolder, -1, "Reglages des Sequences\n", true, false, pageNone},
                                       {kindMappingFolder, -1, "Reglages des Translateurs\n", true, false, pageNone},
                                       {kindCellFolder, -1, "Reglages des Cellules\n", true, false, pageNone},
                                       {kindStyleFolder, -1, "Reglages des Styles\n", true, false, pageNone},
                                   });

// The 13 shared rows followed by 9 of its own, 22 in all. kindMeasure is treated as a list here:
// like the folders, it has the hint and no page, and its events have the page.
const Rows scoreRows = withRows(
    sharedDocumentRows(),
    {
        {kindSystem, -1, "Un systeme contient des accords a jouer et des reglages\n", false, false, pageSystem},
        {kindScoreEvent, -1, "Un evenement contient des accords synchrones a jouer\n", false, false, pageEvent},
        {kindSystemFolder, -1, "Collection de systemes, contenant les reglages et les acords a jouer\n", true, false,
         pageNone},
        {kindMeasure, -1, "Collection d'evenements, contenant les acords a jouer\n", true, false, pageNone},
        {kindMeasureFolder, -1, "Collection de mesures, contenant des listes d'evenement a jouer\n", true, false,
         pageNone},
        {kindScoreRoot, -1, "Partition contenant des systemes et leur enchainement", false, false, pageScoreInfo},
        {kindSystemsOrder, -1, "Reglages de l'enchainement des systemes\n", false, false, pageSystemsOrder},
        {kindInterpretation, -1, "Reglage des pistes a interpreter\n", false, false, pageVoices},
        {kindVisualisation, -1, "Reglage des pistes a interpreter\n", false, false, pageStaves},
    });

// Returns a reference because findDispatchRow hands out a pointer into the table; with a copy,
// that pointer would dangle as soon as the lookup returned.
const Rows& rowsOf(int documentKind) {
  // Gives the default case an object that outlives the call, so an unknown document kind is
  // searched like any other table and simply yields no row.
  static const Rows none;
  switch (documentKind) {
    case hardwareDocument:
      return hardwareRows;
    case userDocument:
      return userRows;
    case translatorDocument:
      return translatorRows;
    case scoreDocument:
      return scoreRows;
    default:
      return none;
  }
}
}  // namespace

const TreeDispatchRow* findDispatchRow(int documentKind, int kind, int extra) {
  const Rows& rows = rowsOf(documentKind);
  const auto row = std::find_if(rows.begin(), rows.end(), [kind, extra](const TreeDispatchRow& r) {
    // The -1 is a wildcard in the row, not in the request: asking for kindJoystick with extra -1
    // skips the row for 0 and matches the general one.
    return r.kind == kind && (r.extra == -1 || r.extra == extra);
  });
  // The end iterator must not be dereferenced, so it is tested before the iterator is turned into
  // a plain pointer. Callers have to check for null before reading the row.
  return row != rows.end() ? &*row : nullptr;
}

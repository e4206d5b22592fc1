/*
 * Builds the page that edits one Tuning: its controls, their layout, and the hooks that move
 * values between record and controls. The fill hook copies the record into named values and turns
 * beat lengths in milliseconds into tempos. The save hook goes the other way, keeping stored
 * numbers a spin cannot show until the user changes them. In between, onCheck works out again
 * which controls are enabled, and onPick sets the playback kind from a chosen file's extension.
 * Layout and hooks find a control by name alone, so a renamed control must be renamed in all of
 * them.
 */
#include "panel/musical_parameters_page.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/records/tuning.h"
#include "panel/shared_controls.h"

namespace {
// PageValues::at answers an unknown name with a default value, so a misspelt name reads as empty
// instead of failing; hence these shared constants.
constexpr const char* kVolumeBox = "cxvolMaster";
constexpr const char* kVolume = "cbvolMaster";
constexpr const char* kPictureBox = "cxbmpclavier";
constexpr const char* kPicture = "txtbmpclavier";
constexpr const char* kPlaybackType = "cbtypePlayback";
constexpr const char* kPlaybackFile = "txtficPlayback";
constexpr const char* kTempoBox = "cxtempoactif";
constexpr const char* kTempoMin = "cbtempomin";
constexpr const char* kTempoMax = "cbtempomax";
constexpr const char* kDenominator = "cbtempodenominateur";
constexpr const char* kNumerators[3] = {"cbtemponumerateur0", "cbtemponumerateur1", "cbtemponumerateur2"};
// What the tempo fields show for "no range" (bounds of -1): a tempo of 0.
constexpr int kNoTempo = 0;
// A shorter beat, such as 400 ms for a tempo of 150, shows as 140 once fillPageValues clamps it;
// the stored bound stays until a tempo field is changed.
constexpr int kTempoMaxShown = 140;
constexpr int kNumeratorMax = 16;
constexpr int kDenominatorMin = 2;
constexpr int kDenominatorMax = 16;
constexpr int kFirstNumeratorMin = 2;
constexpr int kKeyboardXMax = 88;
constexpr int kKeyboardYMax = 50;
constexpr int kVolumeMax = 127;

// The controls a playback kind opens besides the file.
constexpr const char* kPlaybackControls[] = {"cxtempoPlayback", "cxforwardPlayback", "cbvolumePlayback"};

// File dialogs on Linux match extensions by case.
constexpr const char* kPictureFiles = "BMP files (*.bmp)|*.bmp;*.BMP";
// Descriptions and patterns alternate between the bars. An extension added here also needs an
// entry in playbackTypeOfFile, or picking such a file leaves the kind as it was.
constexpr const char* kPlaybackFiles =
    "Midi (*.mid,*.midi)|*.mid;*.midi;*.MID;*.MIDI"
    "|Mod (*.mo3,*.it,*.xm,*.s3m,*.mtm,*.mod,*.umx)"
    "|*.mo3;*.it;*.xm;*.s3m;*.mtm;*.mod;*.umx;*.MO3;*.IT;*.XM;*.S3M;*.MTM;*.MOD;*.UMX"
    "|Stream (*.mp3,*.mp2,*.mp1,*.ogg,*.wav,*.aiff)"
    "|*.mp3;*.mp2;*.mp1;*.ogg;*.wav;*.aiff;*.MP3;*.MP2;*.MP1;*.OGG;*.WAV;*.AIFF"
    "|Parvel Element score (*.tvp)|*.tvp;*.TVP";

// The record is an untyped pointer and the cast checks nothing: the page must be given a Tuning.
Tuning& tuningOf(const PageContext& context) { return *static_cast<Tuning*>(context.record); }

// The braces follow the member order of ControlSpec, so members moved there must be moved here and
// in fileSpec too.
ControlSpec spinSpec(const char* name, int id, int min, int max, bool wrap, const char* help) {
  return focused({name, id, ControlKind::spin, "", help, min, max, wrap});
}
ControlSpec fileSpec(const char* name, int id, const char* wildcard, const char* help) {
  ControlSpec spec = focused({name, id, ControlKind::file, "Choisir un fichier", help});
  spec.wildcard = wildcard;
  return spec;
}
// A label whose text appears twice on the page needs a name of its own.
ControlSpec namedLabel(const char* name, const char* text) { return {name, kLabelId, ControlKind::label, text}; }

// Milliseconds a beat as beats a minute; a bound that is no time (-1: no
// range) is never divided by.
int beatsPerMinute(int ms) { return ms > 0 ? 60000 / ms : kNoTempo; }
// The first group must count at least 2, while the other two may be 0 and drop out: 5/8 is 3 + 2 +
// 0.
int numeratorMin(int i) { return i == 0 ? kFirstNumeratorMin : 0; }

// The enabled states that follow from the boxes and the playback kind.
void followSwitches(const PageContext& context, PageValues& values) {
  // Only the enabled state changes here, so the slider still has its number when the box is ticked
  // again.
  values[kVolume].enabled = values.ticked(kVolumeBox);
  values[kPicture].enabled = values.ticked(kPictureBox);
  // Unlike the volume, the path is dropped at once: ticking the box again starts from an empty
  // field.
  if (!values.ticked(kPictureBox)) values[kPicture].text.clear();
  // The kind is compared by its shown text, so entry 0 of the list has to be the one that means no
  // playback.
  const bool playing = values.at(kPlaybackType).text != choiceEntry(context.list(ChoiceListId::playbackType), 0);
  values[kPlaybackFile].enabled = playing;
  if (!playing) values[kPlaybackFile].text.clear();
  for (const char* name : kPlaybackControls) values[name].enabled = playing;
  for (const char* name : {kTempoMin, kTempoMax, kDenominator, kNumerators[0], kNumerators[1], kNumerators[2]})
    values[name].enabled = values.ticked(kTempoBox);
}
}  // namespace

// Looks only at what follows the last slash, so a dot in a folder name does not count: "a.b/tune"
// gives -1. Without a slash, npos + 1 wraps to 0 and the whole path is taken.
int playbackTypeOfFile(const std::string& path) {
  const std::string file = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = file.find_last_of('.');
  if (dot == std::string::npos) return -1;
  // Only the last extension counts, so "song.mid.mp3" gives 3; a name ending in a dot leaves an
  // empty extension, which matches no entry.
  std::string extension = file.substr(dot + 1);
  // The detour through unsigned char is needed because tolower is undefined for negative values
  // other than EOF, which a plain char can hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  struct Kind {
    const char* extension;
    int type;
  };
  // The numbers are positions in the playbackType list, since onPick passes them to choiceEntry;
  // reordering that list means renumbering here. 0 is left out because it stands for no playback.
  static const Kind kinds[] = {{"mid", 1}, {"midi", 1}, {"mo3", 2},  {"it", 2},  {"xm", 2},  {"s3m", 2},
                               {"mtm", 2}, {"mod", 2},  {"umx", 2},  {"mp3", 3}, {"mp2", 3}, {"mp1", 3},
                               {"ogg", 3}, {"wav", 3},  {"aiff", 3}, {"tvp", 4}};
  for (const Kind& kind : kinds)
    if (extension == kind.extension) return kind.type;
  return -1;
}

// The hooks capture nothing, so the description can outlive this call; all they work on arrives
// through their arguments.
PageDescription musicalParametersPage() {
  PageDescription page;
  page.type = pageMusicalParameters;
  page.rowGap = 3;
  const char* numeratorHelp =
      "Valeurs numerateurs du tempo. Exemple mesure simple : 2 de 2/4, 6 de 6/8\nExemple de mesure composee : 3 et "
      "2 de 5/8.";
  ControlSpec keyboardText = focused({"txttxtclavier", 2030, ControlKind::text, "",
                                      "Texte a afficher sur le clavier de la fenetre de controle d'entrees sorties."});
  keyboardText.multiline = true;
  page.controls = nameFieldSpecs();
  const std::vector<ControlSpec> controls = {
      checkSpec(kVolumeBox, 2164, "Volume maitre",
                "Si selectionne, le reglage de volume maitre des pistes sera envoye."),
      focused(
          {kVolume, 2067, ControlKind::slider, "", "Valeur du volume maitre. Comprise entre 0 et 127.", 0, kVolumeMax}),
      checkSpec("cxreset", 2028, "Remise a zero des controleurs",
                "Si coche, un ordre MIDI reset-all-controllers est envoye sur tous les canaux, afin de remettre tous "
                "les reglages de base (volume, balance, programme, etc...)."),
      checkSpec(kTempoBox, 2167, "Tempo", "Si coche, les reglages de tempo ci-apres seront utilises."),
      focused(checkSpec("cxtempoaffiche", 2035, "Affichage",
                        "Si coche, le chiffrage de la mesure est affiche dans la partition.\nSi decoche, des mesures "
                        "peuvent rester incompletes sans que l'affichage de la partition le montre.")),
      labelSpec("min"),
      spinSpec(kTempoMin, 2039, kNoTempo, kTempoMaxShown, true, "Valeur minimale du tempo (en unite par minute)."),
      labelSpec("max"),
      spinSpec(kTempoMax, 2040, kNoTempo, kTempoMaxShown, true, "Valeur maximale du tempo (en unite par minute)."),
      labelSpec("Chiffrage"),
      labelSpec("("),
      spinSpec(kNumerators[0], 2042, numeratorMin(0), kNumeratorMax, false, numeratorHelp),
      labelSpec("+"),
      spinSpec(kNumerators[1], 2043, numeratorMin(1), kNumeratorMax, false, numeratorHelp),
      namedLabel("label:+:2", "+"),
      spinSpec(kNumerators[2], 2044, numeratorMin(2), kNumeratorMax, false, numeratorHelp),
      labelSpec(")    /"),
      spinSpec(kDenominator, 2041, kDenominatorMin, kDenominatorMax, true,
               "Valeur denominateur du tempo (exemple : 4 de 2/4, 8 de 6/8, etc...)."),
      checkSpec(kPictureBox, 2165, "Fichier bmp du clavier",
                "Si selectionne, l'image du clavier selectionnee est affichee."),
      fileSpec(kPicture, 2029, kPictureFiles,
               "Permet de changer l'image du clavier sur la fenetre de controle d'entrees sorties.\nLe fichier doit "
               "etre au format bmp, avec une taille de 905*325."),
      labelSpec("Texte et Position"),
      spinSpec("cbxclavier", 2031, 0, kKeyboardXMax, true,
               "Position horizontale du texte sur le clavier de la fenetre de controle d'entrees sorties, en "
               "demi-tons (88 au plus)."),
      spinSpec("cbyclavier", 2032, 0, kKeyboardYMax, true,
               "Position verticale du texte sur le clavier de la fenetre de controle d'entrees sorties, en "
               "demi-tons (50 au plus)."),
      keyboardText,
      choiceSpec(kPlaybackType, 2166, ChoiceListId::playbackType,
                 "Type du fichier de playback :\nStream pour les fichiers MP3, MP2, MP1, OGG, WAV, AIFF\nMod pour les "
                 "fichiers MO3, IT, XM, S3M, MTM, MOD, UMX\nMidi pour les fichiers MIDI-0, MIDI-1, la premiere "
                 "piste des MIDI-2 et les RIFF-MIDI (RMID)\nPartition pour une partition Sorvalinte."),
      fileSpec(kPlaybackFile, 2066, kPlaybackFiles,
               "Joue un fichier sonore en fond (playback).\nSi le son craque, augmentez le delai dans les reglages "
               "materiels du synthetiseur SF2.\nFormats : MP3, MP2, MP1, OGG, WAV, AIFF (Stream) ; MO3, IT, XM, "
               "S3M, MTM, MOD, UMX (Mod) ; MIDI-0, MIDI-1, MIDI-2, RMID (Midi) ; partition Sorvalinte."),
      labelSpec("Volume Playback"),
      spinSpec("cbvolumePlayback", 2037, 0, kVolumeMax, true,
               "Volume du playback.\nPour un playback MIDI exclusivement sur les ports MIDI, mettre un volume nul."),
      focused(checkSpec("cxtempoPlayback", 2034, "Utilisation du tempo",
                        "Si coche, le tempo defini par l'utilisateur est utilise\nPour un controle absolu et "
                        "dynamique du tempo, utilisez une partition Sorvalinte")),
      focused(checkSpec("cxforwardPlayback", 2036, "Routage MIDI",
                        "Pour le playback de fichiers MIDI, permet de jouer le fichier MIDI sur les ports MIDI, en "
                        "tenant compte de la transposition.")),
  };
  page.controls.insert(page.controls.end(), controls.begin(), controls.end());

  page.rows = {nameFieldRow(), {kVolumeBox, kVolume, 2}, {"cxreset", ""}};
  // Each grid opens with its column count, row gap and ruled flag, and its row holds as many names
  // as columns: nine for the time signature, with an empty name as filler where needed. Labels are
  // found by "label:" and their text, so rewording one in the list above means changing it here.
  page.grids = {
      {6, 1, true, {{kTempoBox, "cxtempoaffiche", "label:min", kTempoMin, "label:max", kTempoMax}}},
      {9,
       1,
       false,
       {{"label:Chiffrage", "label:(", kNumerators[0], "label:+", kNumerators[1], "label:+:2", kNumerators[2],
         "label:)    /", kDenominator}}},
      {2, 1, true, {{kPictureBox, kPicture}}},
      {4, 1, false, {{"label:Texte et Position", "", "cbxclavier", "cbyclavier"}}},
      {1, 1, false, {{"txttxtclavier"}}},
      {2, 1, true, {{kPlaybackType, kPlaybackFile}}},
      {4, 1, false, {{"label:Volume Playback", "cbvolumePlayback", "cxtempoPlayback", "cxforwardPlayback"}}},
  };

  page.fill = [](const PageContext& context, PageValues& values) {
    const Tuning& tuning = tuningOf(context);
    const TempoRecord& tempo = tuning.tempo;
    setNameField(values, tuning.name);
    const bool volume = tuning.volumetrack != -1;
    values[kVolumeBox].number = volume;
    // With no master volume stored (-1) the slider waits at 64, a starting value that is saved
    // only if the box gets ticked.
    values[kVolume].number = volume ? tuning.volumetrack : 64;
    values[kVolume].enabled = volume;
    values["cxreset"].number = tuning.resetallcontroller != 0;
    // A stored path that fails isFile shows as an unticked box and an empty field. Saving then
    // empties keyboardBitmap but leaves keyboardBitmapUnresolved alone, unless the user touched
    // the box or the picker.
    const bool picture = isFile(tuning.keyboardBitmap);
    values[kPictureBox].number = picture;
    values[kPicture].text = picture ? tuning.keyboardBitmap : std::string();
    values[kPicture].enabled = picture;
    values["txttxtclavier"].text = tuning.keyboardText;
    values["cbxclavier"].number = tuning.keyboardX;
    values["cbyclavier"].number = tuning.keyboardY;
    // A kind the list cannot show shows as none, and plays nothing.
    const ChoiceList& kinds = context.list(ChoiceListId::playbackType);
    values[kPlaybackType].text = choiceEntry(kinds, tuning.playbackType);
    // The upper bound matters because choiceEntry shows an out-of-range kind as entry 0: with five
    // entries, kind 7 must not leave a file beside "none".
    const bool playing =
        tuning.playbackType > 0 && tuning.playbackType < static_cast<int>(kinds.size()) && isFile(tuning.playbackFile);
    values[kPlaybackFile].text = playing ? tuning.playbackFile : std::string();
    values[kPlaybackFile].enabled = playing;
    for (const char* name : kPlaybackControls) values[name].enabled = playing;
    values["cxtempoPlayback"].number = tuning.playbackUseTempo != 0;
    values["cxforwardPlayback"].number = tuning.playbackForwardMidi != 0;
    values["cbvolumePlayback"].number = tuning.playbackVolume;
    values[kTempoBox].number = tempo.actif != 0;
    values["cxtempoaffiche"].number = tempo.display != 0;
    // The slowest beat is the lowest tempo.
    values[kTempoMin].number = beatsPerMinute(tempo.max);
    // The bounds swap roles: a min of 500 ms gives the highest tempo, 120, and a max of 1000 ms
    // the lowest, 60.
    values[kTempoMax].number = beatsPerMinute(tempo.min);
    values[kDenominator].number = tempo.denominateur;
    for (int i = 0; i < 3; ++i) values[kNumerators[i]].number = tempo.numerateur[i];
    for (const char* name : {kTempoMin, kTempoMax, kDenominator, kNumerators[0], kNumerators[1], kNumerators[2]})
      values[name].enabled = tempo.actif != 0;
  };

  page.save = [](const PageContext& context, const PageValues& values, SaveEffects& effects) {
    Tuning& tuning = tuningOf(context);
    TempoRecord& tempo = tuning.tempo;
    saveItemName(values, tuning.name, effects);
    // A box just ticked takes the slider as it stands. savedSpin would not do there: the stored -1
    // lies outside 0 to 127, so with an unmoved slider it would hand back -1 and the volume would
    // stay off.
    if (!values.ticked(kVolumeBox))
      tuning.volumetrack = -1;
    else if (values.changed(kVolumeBox))
      tuning.volumetrack = values.at(kVolume).number;
    else
      tuning.volumetrack = savedSpin(values, kVolume, tuning.volumetrack, 0, 0, kVolumeMax);
    tuning.resetallcontroller = values.ticked("cxreset");
    tuning.keyboardBitmap = values.ticked(kPictureBox) ? values.at(kPicture).text : std::string();
    // A path the document named but that is not here is written back
    // until the user sets the picture or the playback anew.
    if (values.changed(kPictureBox) || values.changed(kPicture)) tuning.keyboardBitmapUnresolved.clear();
    tuning.keyboardText = values.at("txttxtclavier").text;
    tuning.keyboardX = savedSpin(values, "cbxclavier", tuning.keyboardX, 0, 0, kKeyboardXMax);
    tuning.keyboardY = savedSpin(values, "cbyclavier", tuning.keyboardY, 0, 0, kKeyboardYMax);
    tuning.playbackFile = values.at(kPlaybackFile).text;
    if (values.changed(kPlaybackType) || values.changed(kPlaybackFile)) tuning.playbackFileUnresolved.clear();
    tuning.playbackUseTempo = values.ticked("cxtempoPlayback");
    tuning.playbackForwardMidi = values.ticked("cxforwardPlayback");
    tuning.playbackVolume = savedSpin(values, "cbvolumePlayback", tuning.playbackVolume, 0, 0, kVolumeMax);
    // A kind outside the list survives if the choice was left alone, although the control showed
    // entry 0.
    tuning.playbackType =
        savedChoice(values, kPlaybackType, context.list(ChoiceListId::playbackType), tuning.playbackType);
    tempo.actif = values.ticked(kTempoBox);
    tempo.display = values.ticked("cxtempoaffiche");
    // The fields only approach a bound in milliseconds: the bounds are
    // theirs once the user set one. A field at 0 gives "no range" back.
    if (values.changed(kTempoMin) || values.changed(kTempoMax)) {
      // Converting an untouched field would shift its bound: 450 ms shows as 133, and 60000 / 133
      // gives 451.
      const int slowest = values.at(kTempoMin).number;
      const int fastest = values.at(kTempoMax).number;
      // One field at 0 is enough to drop both bounds, and the test also keeps zero out of the
      // divisions below.
      if (slowest <= kNoTempo || fastest <= kNoTempo) {
        tempo.max = tempo.min = -1;
      } else {
        tempo.max = 60000 / slowest;
        tempo.min = 60000 / fastest;
        // Crossed fields collapse onto the upper one: 120 as minimum and 60 as maximum give max
        // 500 and min 1000, then max rises to 1000, a single tempo of 60.
        if (tempo.max < tempo.min) tempo.max = tempo.min;
      }
    }
    // A time signature an import gave beyond the spins' reach stays as it is.
    tempo.denominateur = savedSpin(values, kDenominator, tempo.denominateur, 0, kDenominatorMin, kDenominatorMax);
    // Rebuilt from the saved values, which may include a kept one the spins cannot show.
    tempo.numeratorSum = 0;
    for (int i = 0; i < 3; ++i) {
      tempo.numerateur[i] = savedSpin(values, kNumerators[i], tempo.numerateur[i], 0, numeratorMin(i), kNumeratorMax);
      tempo.numeratorSum += tempo.numerateur[i];
    }
    // Runs last, when the denominator, the numerators and their sum are all in the record it
    // receives.
    analyseMeasure(tempo);
    return true;
  };

  page.onCheck = followSwitches;
  page.onPick = [](const PageContext& context, const std::string& picker, PageValues& values) {
    // The keyboard picture's picker reaches this hook too, and has no kind to set.
    if (picker != kPlaybackFile) return;
    const int type = playbackTypeOfFile(values.at(kPlaybackFile).text);
    if (type >= 0) values[kPlaybackType].text = choiceEntry(context.list(ChoiceListId::playbackType), type);
  };
  return page;
}

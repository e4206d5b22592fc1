#include "tools/default_documents.h"

#include <wx/log.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "documents/hardware_document.h"
#include "documents/preset_lists_xml.h"
#include "documents/translator_document.h"
#include "documents/user_document.h"
#include "engine/hardware_startup.h"
#include "engine/solution.h"
#include "platform/sound/soundfont_synth.h"
#include "tools/installed_root.h"

namespace {
using platform::sound::SoundfontPreset;

constexpr int kFamilySize = 8;
constexpr int kPercussionBank = 128;

// General MIDI: sixteen families of eight programmes, in programme order.
struct Family {
  const char* name;
  std::array<const char*, kFamilySize> programmes;
};
const std::array<Family, 16> kGeneralMidi{
    {{"Piano",
      {"Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano", "Electric Piano 1",
       "Electric Piano 2", "Harpsichord", "Clavi"}},
     {"Chromatic Percussion",
      {"Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer"}},
     {"Organ",
      {"Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
       "Tango Accordion"}},
     {"Guitar",
      {"Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
       "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics"}},
     {"Bass",
      {"Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1", "Slap Bass 2",
       "Synth Bass 1", "Synth Bass 2"}},
     {"Strings",
      {"Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani"}},
     {"Ensemble",
      {"String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs",
       "Synth Voice", "Orchestra Hit"}},
     {"Brass",
      {"Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
       "Synth Brass 2"}},
     {"Reed", {"Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet"}},
     {"Pipe", {"Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina"}},
     {"Synth Lead",
      {"Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
       "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)"}},
     {"Synth Pad",
      {"Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)",
       "Pad 7 (halo)", "Pad 8 (sweep)"}},
     {"Synth Effects",
      {"FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)", "FX 6 (goblins)",
       "FX 7 (echoes)", "FX 8 (sci-fi)"}},
     {"Ethnic", {"Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai"}},
     {"Percussive",
      {"Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum",
       "Reverse Cymbal"}},
     {"Sound Effects",
      {"Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause",
       "Gunshot"}}}};

// The record the document reader makes of a stored preset, so that the
// list written is the list read back.
ProgrammeRecord preset(const std::string& name, int bank, int programme) {
  ProgrammeRecord record;
  record.name = name;
  record.bank = bank;
  record.prog = programme;
  record.isPreset = 1;
  return record;
}

// Null when the list is full.
ProgrammeSet* appendSet(PresetList& list, const std::string& name) {
  ProgrammeSet* set = list.insert(nullptr, -1);
  if (!set) return nullptr;
  set->name = name;
  set->isPreset = 1;
  return set;
}

PresetList generalMidiPresets() {
  PresetList list;
  int programme = 0;
  for (const Family& family : kGeneralMidi) {
    ProgrammeSet* set = appendSet(list, family.name);
    for (const char* name : family.programmes) {
      ProgrammeRecord record = preset(name, 0, programme++);
      set->programme.insert(&record, -1);
    }
  }
  return list;
}

// One set per bank and family of eight programmes, and the percussion kits
// in a set of their own without a bank: a bank select carries at most 127,
// and the synthesiser takes its kits from bank 128 on the percussion
// channel by itself. False when the list or a set overflows.
bool soundfontPresets(std::vector<SoundfontPreset> presets, PresetList& list) {
  std::ranges::sort(presets, {}, [](const SoundfontPreset& p) { return std::tie(p.bank, p.programme); });
  ProgrammeSet* set = nullptr;
  for (const SoundfontPreset& font : presets) {
    // No programme change or bank select reaches such a preset.
    if (font.programme > 127 || font.bank > kPercussionBank) continue;
    bool kit = font.bank == kPercussionBank;
    std::string family = kGeneralMidi[font.programme / kFamilySize].name;
    std::string name = kit              ? "Drum kits (channel 10)"
                       : font.bank == 0 ? family
                                        : family + " (bank " + std::to_string(font.bank) + ")";
    if (!set || set->name != name) set = appendSet(list, name);
    ProgrammeRecord record = preset(font.name, kit ? -1 : font.bank, font.programme);
    if (!set || !set->programme.insert(&record, -1)) return false;
  }
  return true;
}

// Keys of the computer keyboard's home row, as notes: the left hand's
// below middle C, the right hand's from it, so that each hand drives its
// voice of a score that has two.
constexpr std::pair<char, int> kHomeRowNotes[] = {{'A', 48}, {'S', 50}, {'D', 52}, {'F', 53}, {'G', 55},
                                                  {'H', 60}, {'J', 62}, {'K', 64}, {'L', 65}};
// A firm touch: a soft one left a new user's first notes barely heard.
constexpr int kHomeRowVelocity = 100;
constexpr int kMiddleC = 60;
constexpr int kLowestPianoKey = 21;
constexpr int kHighestPianoKey = 108;

std::unique_ptr<TavuMateriel> defaultMateriel() {
  auto hardware = cloneMateriel(nullptr);
  for (auto [key, pitch] : kHomeRowNotes) {
    ShortcutRecord* shortcut = hardware->shortcuts.insert(nullptr, -1);
    shortcut->key = key;
    shortcut->modifier = 0;
    shortcut->pitch = pitch;
    shortcut->velo = kHomeRowVelocity;
  }
  // The system's audio output rather than a driver of the configuration.
  hardware->bassasio = -1;
  // Direct play sounds every key, transposed; the echo of the thru path
  // would sound it a second time. Only notes are held back: controllers,
  // pedals, bends and programme changes still reach the outputs that way.
  for (auto [type, name] :
       {std::pair{9, "Notes played by direct play: note-on"}, std::pair{8, "Notes played by direct play: note-off"}}) {
    ProcessorRecord* processor = hardware->thruProcessors.insert(nullptr, -1);
    processor->name = name;
    processor->type = type;
    processor->cancel = 1;
  }
  return hardware;
}

// A trigger chord that fires on any key from low to high.
void addKeyRange(Selecteur& selecteur, int low, int high) {
  ChordRecord* range = selecteur.listechord.insert(nullptr, -1);
  range->modeselecteur = 1;
  range->listenote.insert(nullptr, -1)->pitch = low;
  range->listenote.insert(nullptr, -1)->pitch = high;
}

// A score plays at once from any key: the upper half of the keyboard
// drives voice 0, the lower half voice 1 (or voice 0 when the score has
// one voice). Each voice follows its own keys, so nothing has to
// alternate.
std::unique_ptr<TavuUtilisateur> defaultUtilisateur() {
  auto user = cloneUtilisateur(nullptr);
  user->switchMode = 0;
  addKeyRange(user->voice[0], kMiddleC, kHighestPianoKey);
  addKeyRange(user->voice[1], kLowestPianoKey, kMiddleC - 1);
  return user;
}
}  // namespace

bool writeDefaultDocuments(const std::string& folder) {
  platform::sound::SoundfontInfo font;
  if (!platform::sound::readSoundfontInfo(kDefaultSoundfont, font)) {
    wxLogError("No soundfont in %s", kDefaultSoundfont);
    return false;
  }
  PresetList fontPresets;
  if (!soundfontPresets(font.presetHeaders, fontPresets)) {
    wxLogError("Too many presets in %s", kDefaultSoundfont);
    return false;
  }
  const std::filesystem::path at = std::filesystem::absolute(folder);
  auto file = [&at](const char* name) { return (at / name).string(); };

  auto root = std::make_unique<TavuSolution>();
  root->hardware = defaultMateriel();
  root->user = defaultUtilisateur();
  root->translator = cloneTranslateur(nullptr);
  root->filehardware = file(kDefaultHardwareFile);
  root->fileuser = file(kDefaultUserFile);
  root->filemapper = file(kDefaultTranslatorFile);
  root->built = true;
  InstalledRoot installed(root.get());
  PresetList generalMidi = generalMidiPresets();
  return saveMaterielXml(false) && saveUtilisateurXml(false) && saveTranslateurXml(false) &&
         savePresetsXml(file(kGeneralMidiPresetsFile), &generalMidi) &&
         savePresetsXml(file(kSoundfontPresetsFile), &fontPresets);
}

#pragma once
// The user document: the player's own settings, independent of the
// instrument and of the music.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/records/colour.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/filled.h"
#include "engine/records/live_value.h"
#include "engine/records/selecteur.h"

struct TavuUtilisateur {
  TavuUtilisateur();

  int language = 0;
  int nomnote = 0;  // 0 solfege, 1 letters, 2 numbers
  std::uint8_t transposeselecteur = 0;
  Selecteur transposedown;
  Selecteur transposeup;
  LiveInt transpose = 0;
  LiveInt keyOffset = 0;  // runtime: the score play sets it, the windows show it
  int compressor = -1;
  SliderList curves;
  Tuning tuning;  // its tempo record is active
  SequenceList listesequence;
  MappingList listemapping;
  Selecteur taptempo;
  std::uint8_t offsetprog = 1;
  int finetune = 0;
  Selecteur allnoteoff;
  std::array<LiveInt, 16> trackVolume = filled<16>(LiveInt(64));
  LiveInt maitre = 64;
  std::uint8_t volumetempo = 1;
  std::uint8_t resetmixer = 1;
  std::uint8_t resettranspose = 1;
  ItemParams params;
  std::uint8_t zeroalea = 1;
  std::uint8_t offdelay = 0;
  PresetList progs;
  int compenschord = 0;
  std::uint8_t relativepath = 1;
  std::array<Selecteur, 4> voice;
  std::array<Selecteur, 9> move;
  std::uint8_t switchMode = 1;  // the document's "switch"
  int mindelay = 20;
  std::uint8_t offoff = 1;
  std::uint8_t noteononly = 0;
  std::uint8_t offselecteur = 1;
  int fontsizesong = 10;
  int fontsizeinfo = 8;
  int fontsizenote = 30;
  int unitperline = 16;
  int maxUnitsPerLine = 16;  // runtime
  int lineperpage = 3;
  std::uint8_t displayvoice = 1;
  std::uint8_t voicegraphical = 1;
  std::uint8_t displaysynthesis = 1;
  std::uint8_t displaytext = 1;
  std::uint8_t displayBeatMarks = 1;  // runtime
  std::uint8_t synthesisgraphical = 1;
  std::uint8_t displaychord = 1;
  std::uint8_t displaychordname = 0;
  int playtextvolume = 64;
  std::uint8_t playpedal = 0;
  std::uint8_t playchord = 0;
  std::uint8_t displaypitch = 0;
  std::uint8_t shortbeat = 1;
  int proportionality = 5;
  int group = 1;
  Colour colourbackground = colourFromString("rgb(255, 255, 255)");
  Colour colourtext = colourFromString("rgb(0, 0, 0)");
  Colour coloursystembar = colourFromString("rgb(200, 0, 0)");
  Colour colourbar = colourFromString("rgb(0, 0, 0)");
  Colour colourbeat = colourFromString("rgb(192, 192, 192)");
  Colour colourline = colourFromString("rgb(0, 0, 0)");
  Colour colourinactive = colourFromString("rgb(128, 128, 128)");
  Colour colouractive = colourFromString("rgb(0, 255, 0)");
  Colour colourhightlight = colourFromString("rgb(255, 0, 0)");
  Colour colourtone = colourFromString("rgb(192, 192, 192)");
  std::array<Colour, 4> colourvoice{colourFromString("rgb(0, 0, 0)"), colourFromString("rgb(128, 0, 0)"),
                                    colourFromString("rgb(0, 0, 160)"), colourFromString("rgb(0, 128, 64)")};
  int undoCounter = 0;
  std::uint8_t modified = 0;
};

// A deep copy whose keyOffset starts at 0, or the defaults.
std::unique_ptr<TavuUtilisateur> cloneUtilisateur(const TavuUtilisateur* source);

// Mixer back to neutral: the 16 track volumes and the master at 64.
void resetUserVolumes(TavuUtilisateur& user);

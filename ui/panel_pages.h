#pragma once
// What the settings panel offers the tree selection: a page builder for each
// page type, the clearing of the panel, and whether the page shown holds a
// change neither applied nor cancelled.

#include <wx/treebase.h>

#include <array>
#include <cstdint>

class wxTreeCtrl;

enum PanelPageType : int {
  pageNone = 0,
  pageMidiIn = 1,
  pageJoystickAxis = 2,
  pageJoystickDll = 3,
  pageJoystickVelocity = 4,
  pageMidiOut = 5,
  pageVstiOutput = 6,
  pageDefaultChannels = 7,
  pageEqualiserCompressor = 8,
  pageMidiOptions = 9,
  pageMidiThru = 10,
  pageSf2Synth = 11,
  pageAudioInstrument = 12,
  pageAudioInterface = 13,
  pageReverbChorus = 14,
  pageLanguage = 15,
  pageNotation = 16,
  pageScoreColours = 17,
  pageInterpretation = 18,
  pageTrackHandling = 19,
  pagePlayingParameters = 20,
  pageTempo = 21,
  pageTransposition = 22,
  pageComputerKey = 23,
  pageComputerKeyboard = 24,
  pageMixer = 25,
  pageDegrees = 26,
  pageSystemsOrder = 27,
  pageVoices = 28,
  pageStaves = 29,
  pageScoreInfo = 30,
  pageSystem = 31,
  pageEvent = 32,
  pageKeyboardBalance = 33,
  pageMidiProcessor = 34,
  pageCurveTable = 35,
  pageTrackNames = 36,
  pageChannelSettings = 37,
  pageNameOnly = 38,
  pagePresets = 39,
  pageMusicalParameters = 40,
  pageChordNote = 41,
  pageChord = 42,
  pageSelector = 43,
  pageSequence = 44,
  pageTranslator = 45,
  pageCell = 46,
  pageStyle = 47,
  kPanelPageTypes
};

// Everything a page builder may take from the item shown; each builder
// reads what its page needs.
struct PageRequest {
  wxTreeItemId item, parent, grandparent, greatGrandparent;
  void* record = nullptr;
  std::intptr_t index = 0;
  wxTreeCtrl* tree = nullptr;
  int documentKind = -1;
  int extra = -1;
  int position = -1;  // among the item's siblings
};

using PageBuilder = void (*)(const PageRequest& request);

struct PanelPages {
  void (*clearPage)() = nullptr;
  std::array<PageBuilder, kPanelPageTypes> builders{};
};

// The panel installs its pages; tests install recording ones.
void installPanelPages(const PanelPages& pages);
// Opens the page of `type`; a page the panel does not offer clears it.
void buildPage(PanelPageType type, const PageRequest& request);
void clearPage();

extern bool pageDirty;

#pragma once
// The kinds of the settings trees' items: one table that the adders, the
// labels, the default expansion and the page dispatch all read.

#include <wx/colour.h>

enum TreeItemKind : int {
  kindSlider = 1,
  kindProcessor = 2,
  kindBalance = 3,
  kindProgramme = 4,
  kindSetting = 5,
  kindNote = 6,
  kindChord = 7,
  kindOwnedChord = 8,  // of a cell or a score event
  kindSelector = 9,
  kindMapping = 10,
  kindSequence = 11,
  kindCell = 12,
  kindStyle = 13,
  kindSystem = 14,
  kindScoreEvent = 15,
  kindSliderFolder = 16,
  kindProcessorFolder = 17,
  kindBalanceFolder = 18,
  kindProgrammeSetFolder = 19,
  kindNamedProgrammeSet = 20,
  kindNoteFolder = 21,
  kindChordFolder = 22,
  kindSequenceFolder = 23,
  kindMappingFolder = 24,
  kindCellFolder = 25,
  kindStyleFolder = 26,
  kindSystemFolder = 27,
  kindMeasure = 28,
  kindMeasureFolder = 29,
  kindPresetFolder = 30,
  kindTrackNames = 31,

  kindHardwareRoot = 100,
  kindMidiInHeading = 101,
  kindMidiOutHeading = 102,
  kindMidiInPort = 103,
  kindJoystickHeading = 104,
  kindJoystick = 105,
  kindJoystickAxis = 106,
  kindMidiOutPort = 107,
  kindDefaultsHeading = 108,
  kindEqualiserHeading = 109,
  kindMidiOptionsHeading = 111,
  kindMidiThruHeading = 112,
  kindSoundfontSynth = 113,
  kindVstiHeading = 114,
  kindVstiSlot = 115,
  kindAudioInstrument = 116,
  kindAudioInterface = 117,
  kindReverbChorusHeading = 118,
  kindInputsHeading = 119,
  kindOutputsHeading = 120,
  kindComputerKeyboard = 228,
  kindShortcut = 229,

  kindUserRoot = 210,
  kindMiscHeading = 211,
  kindMixerHeading = 212,
  kindTransposeHeading = 213,
  kindTransposeUpHeading = 214,
  kindTransposeDownHeading = 215,
  kindTempoHeading = 216,
  kindScoreHeading = 218,
  kindNotationHeading = 219,
  kindColoursHeading = 220,
  kindScoreSettingsHeading = 221,
  kindScoreVoice = 222,
  kindMainSelectorHeading = 223,
  kindScoreMove = 224,
  kindMovesHeading = 225,
  kindAllNotesOffHeading = 226,
  kindExpressionHeading = 227,

  kindTranslatorRoot = 300,
  kindTranslatorDefaults = 301,
  kindScoreRoot = 400,
  kindSystemsOrder = 401,
  kindInterpretation = 402,
  kindVisualisation = 403,
};

// How the default expansion treats an item with nothing shown under it.
enum class Shown { no, yes, unlessChordsHidden };

struct TreeItemKindInfo {
  int kind;
  const char* word;  // a record's default name or a folder's text; null for the rest
  bool bold;
  wxColour colour;  // invalid: the control's own
  bool filledOnExpansion;
  Shown shown;
};

// The kind's row; a kind not in the table gets a plain row.
const TreeItemKindInfo& treeItemKindInfo(int kind);

#pragma once
// The panel's choice lists, shared by its pages: the fixed ones filled once
// in the user's language, the others refilled by the builders that use
// them.

#include <array>

#include "panel/page_values.h"

enum class ChoiceListId : int {
  none = -1,
  portDevice,
  audioDevice,
  table,
  channel,
  thruMode,
  language,
  noteNameStyle,
  joystickAxis,
  chordMatch,
  chordAction,
  pitchType,
  duration,
  midiEventKind,
  noteColour,
  noteSign,
  playbackType,
  outputPort,
  mode,
  joystickData,
  voiceMode,
  clef,
  voice,
  staff,
  track,
  unused,
  count
};

struct PanelChoices {
  std::array<ChoiceList, static_cast<int>(ChoiceListId::count)> lists;
  ChoiceList& operator[](ChoiceListId id) { return lists[static_cast<int>(id)]; }
  const ChoiceList& operator[](ChoiceListId id) const { return lists[static_cast<int>(id)]; }
};

// The fixed lists filled, the refilled ones empty.
PanelChoices makePanelChoices();
// The sixteen track names, as every page with the defaults group shows them.
void refillTrackChoices(PanelChoices& choices);

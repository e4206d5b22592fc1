#pragma once
// Computer-keyboard shortcuts: a key combination played as a MIDI event.

#include "engine/records/record_list.h"

constexpr int SHIFT_LOCK_NONE = -999;

struct ShortcutRecord {
  int key = -1;       // remapped key code, -1 none
  int modifier = -1;  // 1 Alt, 2 Control, 4 Shift, 8 Meta, summed; -1 none
  int pitch = -1;     // PitchCode; below 0 plays nothing
  int velo = 64;
  int shiftlockpitch = SHIFT_LOCK_NONE;
  int shiftlockvelo = SHIFT_LOCK_NONE;
};

inline constexpr CloneFunction<ShortcutRecord> cloneShortcutRecord = cloneOrDefault<ShortcutRecord>;
using ShortcutList = RecordList<ShortcutRecord, 128, cloneShortcutRecord>;

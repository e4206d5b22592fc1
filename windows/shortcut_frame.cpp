/*
 * Turns computer keys into MIDI messages for the performance windows. A key-down is matched by
 * findShortcut to an entry of the hardware document or to a built-in command; an entry's message
 * is sent at once or, with the velocity amplifier on, held back until a timer ends. The matching
 * key-up sends the release, and both paths share the held flags, the pitch and velocity offsets
 * and the held-back note. Offsets must not change between a note's press and its release, which is
 * why shifts are first stored as pending.
 */
#include "windows/shortcut_frame.h"

#include <wx/icon.h>

#include <algorithm>
#include <utility>

#include "engine/midi/channel_messages.h"
#include "engine/midi/midi_input.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "ui/first_show.h"
#include "ui/pictures.h"
#include "windows/loaded_hardware.h"
#include "windows/performance_canvas.h"
#include "windows/shortcut_keys.h"

namespace {
struct BuiltInShortcut {
  // In the form shortcutKeyCode and keyModifierMask give, so modifier 1 is Alt.
  std::uint32_t key;
  int modifiers;
  void (*command)();
};
// A row's position is part of its index: findShortcut returns the list's count plus the row, and
// onKeyDown subtracts the count again. The search there runs over exactly three rows.
constexpr BuiltInShortcut kBuiltIns[] = {
    {'A', 1, allNotesOff},
    {'Z', 1, resetAllChannels},
    {'R', 1, resetAllControllers},
};

// Without a hardware document the count is 0, so the built-in commands take indices 0 to 2 and
// still work.
int shortcutCount() {
  const TavuMateriel* hardware = hardwareDocument();
  return hardware ? hardware->shortcuts.count() : 0;
}

// Pitch codes 129-134 are the pedals 64-69, 135 and above programmes.
constexpr int kFirstPedalCode = 129;
constexpr int kFirstProgrammeCode = 135;

// The kind of message follows the stored code, not the shifted pitch, so an offset cannot turn a
// note into a pedal. Code 60 gives a note-on, 129 gives controller 129 - 65 = 64 at 127, and 140
// gives programme 140 - 135 = 5. The channel is or-ed into the status byte and must lie within 0
// to 15.
MidiMsg pressMessage(const ShortcutRecord& shortcut, int channel, int pitch, int velocity) {
  if (shortcut.pitch < 0) return 0;
  if (shortcut.pitch < kFirstPedalCode) return makeMidiMsg(0x90 | channel, pitch, velocity);
  if (shortcut.pitch < kFirstProgrammeCode) return makeMidiMsg(0xB0 | channel, shortcut.pitch - 65, 127);
  return makeMidiMsg(0xC0 | channel, shortcut.pitch - kFirstProgrammeCode, 0);
}

// Mirrors pressMessage, with value 0 to lift a pedal. A programme change has nothing to undo, so
// it gives 0, which inject drops.
MidiMsg releaseMessage(const ShortcutRecord& shortcut, int channel, int pitch) {
  if (shortcut.pitch < 0 || shortcut.pitch >= kFirstProgrammeCode) return 0;
  if (shortcut.pitch < kFirstPedalCode) return makeMidiMsg(0x80 | channel, pitch, 0);
  return makeMidiMsg(0xB0 | channel, shortcut.pitch - 65, 0);
}

void inject(MidiMsg msg) {
  if (msg != 0) injectMidiMessage(msg);
}
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(tavuRaccourci, wxFrame)
  EVT_CLOSE(tavuRaccourci::onClose)
  EVT_KEY_DOWN(tavuRaccourci::onKeyDown)
  EVT_KEY_UP(tavuRaccourci::onKeyUp)
wxEND_EVENT_TABLE()
    // clang-format on

    tavuRaccourci::tavuRaccourci(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "User", wxPoint(10, 10), wxDefaultSize, wxDEFAULT_FRAME_STYLE & ~wxMAXIMIZE_BOX,
              "frame") {
  wxIcon icon;
  icon.CopyFromBitmap(wxBitmap(drawFrameIcon()));
  SetIcon(icon);
  statusBar = CreateStatusBar(6);
  // The keys go to the drawing area, which only has them while focused.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    // canvas_ stays null until createCanvas has run, and the frame can be shown or activated
    // before that.
    if (event.IsShown() && canvas_) canvas_->SetFocus();
  });
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive() && canvas_) canvas_->SetFocus();
  });
}

tavuRaccourci::~tavuRaccourci() {
  // No timer may queue a call to a window that is going.
  velocityTimer.cancel();
}

PerformanceCanvas* tavuRaccourci::createCanvas(const wxSize& size, const wxColour& background,
                                               PerformanceCanvas::Backing backing, long style) {
  // The frame is the canvas's wx parent and destroys it; canvas_ is a plain pointer that must not
  // be deleted.
  canvas_ = new PerformanceCanvas(this, size, background, backing, style);
  return canvas_;
}

bool tavuRaccourci::Show(bool show) {
  if (show) sizeForFirstShow(*this);
  return wxFrame::Show(show);
}

// Key-down and key-up search differently. A press needs the exact modifiers, the last matching
// entry wins, and a built-in wins over the list. A release ignores modifiers and returns the entry
// marked as held, so letting go of Alt before the key still ends the right note.
int tavuRaccourci::findShortcut(const wxKeyEvent& event, bool down) {
  const std::uint32_t key = shortcutKeyCode(event);
  if (key >= keyDownFlags.size()) return -1;
  if (down) {
    // The flag stays set until the key-up, so a second key-down in between is an auto-repeat.
    if (keyDownFlags[key]) return -2;
    keyDownFlags[key] = 1;
  } else {
    keyDownFlags[key] = 0;
  }
  const TavuMateriel* hardware = hardwareDocument();
  const int count = shortcutCount();
  const int modifiers = keyModifierMask(event);
  int result = -1;
  bool anyHeld = false;
  for (int i = 0; i < count; ++i) {
    const ShortcutRecord& shortcut = *hardware->shortcuts.at(i);
    if (shortcut.key < 0 || static_cast<std::uint32_t>(shortcut.key) != key) continue;
    if (!down) {
      if (heldShortcuts[i]) return i;
      continue;
    }
    anyHeld |= heldShortcuts[i] != 0;
    if (shortcut.modifier == modifiers) result = i;
  }
  if (!down) return -1;
  for (int b = 0; b < 3; ++b)
    if (kBuiltIns[b].key == key && kBuiltIns[b].modifiers == modifiers) result = count + b;
  // While an entry of this key is still marked as held, a new press starts nothing, not even a
  // built-in.
  return anyHeld ? -1 : result;
}

// A pitch shift waits until no shortcut is held, because onKeyUp computes the note-off from the
// current offset: with 60 sounding, a shift of 12 applied too early would release 72. A velocity
// shift pending along with it waits too; alone, it applies at once. -999 means none pending.
void tavuRaccourci::applyPendingShifts() {
  if (pendingPitchShift == -999 && pendingVelocityShift == -999) return;
  if (pendingPitchShift != -999) {
    for (std::uint8_t held : heldShortcuts)
      if (held) return;
    pitchOffset += pendingPitchShift;
  }
  if (pendingVelocityShift != -999) velocityOffset += pendingVelocityShift;
  pendingPitchShift = -999;
  pendingVelocityShift = -999;
}

void tavuRaccourci::onKeyDown(wxKeyEvent& event) {
  const int index = findShortcut(event, true);
  if (index == -2) return;
  const TavuMateriel* hardware = hardwareDocument();
  const int count = shortcutCount();
  // Tested before the document, since built-in commands do not need one.
  if (index >= count) {
    kBuiltIns[index - count].command();
    return;
  }
  if (index == -1) event.Skip();
  if (!hardware) return;
  const bool amplifier = hardware->veloduration > 0;
  bool heldBack = false;
  int pitch = 0;
  int velocity = 0;
  if (index >= 0) {
    const ShortcutRecord& shortcut = *hardware->shortcuts.at(index);
    if (shortcut.shiftlockpitch != -999) pendingPitchShift = shortcut.shiftlockpitch;
    if (shortcut.shiftlockvelo != -999) pendingVelocityShift = shortcut.shiftlockvelo;
    // Runs before this shortcut is marked as held, so with no other held its own shift already
    // applies to its own note.
    applyPendingShifts();
    heldShortcuts[index] = 1;
    pitch = clampInt(pitchOffset + shortcut.pitch, 0, 127);
    velocity = clampInt(velocityOffset + shortcut.velo, 0, 127);
    // One note at a time is held back; a further shortcut pressed meanwhile is sent at once and
    // returns before the press is counted.
    heldBack = amplifier && heldBackPitch == -1;
    if (!heldBack) {
      inject(pressMessage(shortcut, hardware->defaultin, pitch, velocity));
      return;
    }
  }
  if (!amplifier) return;
  if (!velocityTimerRunning) {
    startVelocityTimer(hardware->veloduration);
    amplifierPressCount = 0;
  }
  if (heldBack) {
    heldBackPitch = pitch;
    heldBackVelocity = velocity;
    heldBackIndex = index;
    heldBackRelease = 0;
  }
  // Reached by the held-back note and by keys that match no shortcut: those extra presses are what
  // strengthens the note.
  ++amplifierPressCount;
}

void tavuRaccourci::onKeyUp(wxKeyEvent& event) {
  const int index = findShortcut(event, false);
  const TavuMateriel* hardware = hardwareDocument();
  if (index == -1 || !hardware) return;
  // Must come before the held flag is cleared: this shortcut still counts as held, so a pending
  // pitch shift waits and the release below keeps the pitch of the press.
  applyPendingShifts();
  heldShortcuts[index] = 0;
  const ShortcutRecord& shortcut = *hardware->shortcuts.at(index);
  const MidiMsg release = releaseMessage(shortcut, hardware->defaultin, clampInt(pitchOffset + shortcut.pitch, 0, 127));
  // A note still held back would start after its own release and sound on.
  // Only its own release waits: a later press of the key was sent at once,
  // and so is its release.
  if (index == heldBackIndex && heldBackPitch != -1) {
    heldBackRelease = release;
    heldBackIndex = -1;
    return;
  }
  inject(release);
}

void tavuRaccourci::startVelocityTimer(int ms) {
  velocityTimerRunning = true;
  // CallAfter queues the call for the GUI thread's event loop, where the key handlers run too, so
  // the held-back fields need no lock.
  velocityTimer.start(static_cast<std::uint32_t>(ms), [this] { CallAfter(&tavuRaccourci::onVelocityTimer); });
}

void tavuRaccourci::onVelocityTimer() {
  velocityTimerRunning = false;
  const int pitch = heldBackPitch;
  // The held-back state is cleared before the document is checked, so a missing document cannot
  // leave the next note blocked.
  heldBackPitch = -1;
  heldBackIndex = -1;
  const MidiMsg release = std::exchange(heldBackRelease, 0);
  const TavuMateriel* hardware = hardwareDocument();
  if (!hardware) return;
  if (pitch >= 1 && pitch <= 126) {
    // Far past 127 the result no longer changes; the bound keeps many
    // presses from overflowing.
    constexpr std::int64_t kBound = 1 << 20;
    std::int64_t velocity = heldBackVelocity;
    // The first press leaves the velocity as it is and each further one multiplies it by a
    // percentage. From 50 at 150 percent, three presses give 75, then 112; a fourth gives 168,
    // sent as 127.
    for (int press = 1; press < amplifierPressCount; ++press)
      velocity = std::clamp<std::int64_t>(velocity * hardware->veloamplifier / 100, -kBound, kBound);
    injectMidiMessage(makeMidiMsg(0x90 | hardware->defaultin, pitch, clampInt(static_cast<int>(velocity), 0, 127)));
  }
  // Sent after the note-on, or 0 and dropped when the key is still down.
  inject(release);
}

void tavuRaccourci::onClose(wxCloseEvent& event) {
  // A close that can be refused only hides the window, keeping its offsets and shortcut state; one
  // that cannot destroys it.
  if (event.CanVeto()) {
    event.Veto();
    Hide();
    return;
  }
  Destroy();
}

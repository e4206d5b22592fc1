// The monitor's mouse: the left button plays the pointed key while held,
// the right button sends the pointed programme, hovering names both.

#include <mutex>

#include "engine/engine_locks.h"
#include "engine/interpreter/note_names.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/midi_input.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "ui/translate.h"
#include "windows/monitor.h"

namespace {
// Covers the channel cells and most of the column at x 8, so a click there never plays a note.
constexpr int kAllNotesOffZone = 14;  // x below it
constexpr int kPictureTop = 119;
constexpr int kPictureBottom = 213;

enum class Band { out, picture, in };

// Both picture bounds belong to the picture: y 118 is out, 119 and 213 are picture, 214 is in.
Band bandAt(int y) {
  if (y < kPictureTop) return Band::out;
  return y <= kPictureBottom ? Band::picture : Band::in;
}

// The channel a pointer in the band names before clamping.
int bandChannel(Band band, int y, int defaultIn) {
  // May leave the range 0 to 15, as y 118 gives 16 in the out band, so callers clamp the result.
  switch (band) {
    case Band::out:
      return y / 7;
    case Band::picture:
      return defaultIn;
    case Band::in:
      return (y - kPictureBottom) / 7;
  }
  return 0;
}

void allNotesOffNow() {
  std::lock_guard lock(engineMutex);
  allNotesOff();
}
}  // namespace

// Remembers what it started in the clicked fields, from which onLeftUp builds the matching
// note-off wherever the pointer is by then.
void tavuClavier::onLeftDown(wxMouseEvent& event) {
  dirty = true;
  TavuSolution* solution = currentSolution;
  const int x = event.GetX();
  const int y = event.GetY();
  // Handled before the test for a solution, so notes can be silenced without one. Pitch -1 tells
  // onLeftUp that there is nothing to release.
  if (x < kAllNotesOffZone) {
    clickedPitch = -1;
    allNotesOffNow();
    return;
  }
  if (!solution) return;
  // The inverse of keyCell: x 428 gives 61 - 1 = 60.
  const int pitch = clampInt(x / 7 - 1, 0, 127);
  const int userVelocity = solution->user->params.vol.effective;
  const Band band = bandAt(y);
  if (band == Band::out) {
    int physical;
    {
      std::lock_guard lock(engineMutex);
      physical = sendNoteOnEntry(pitch, userVelocity, clampInt(y / 7, 0, 15), 0);
    }
    // No free channel: nothing sounds, nothing to release.
    clickedPitch = physical < 0 ? -1 : pitch;
    clickedInjected = false;
    // The release must go to the channel the engine returned, which need not be the one clicked.
    clickedChannel = physical;
    return;
  }
  const int channel = clampInt(bandChannel(band, y, solution->hardware->defaultin), 0, 15);
  // On the picture a lower click is louder or softer by height: y 119 gives 127, y 166 gives 64
  // and y 213 gives 0. The clamp below raises that to 1, since a note-on with velocity 0 would
  // mean note-off.
  const int velocity = band == Band::picture ? 127 * (kPictureTop - y) / 94 + 127 : userVelocity;
  injectMidiMessage(makeMidiMsg(0x90 | channel, pitch, clampInt(velocity, 1, 127)));
  clickedPitch = pitch;
  clickedInjected = true;
  clickedChannel = channel;
}

// Clearing clickedPitch at the end makes a second call harmless, which matters because leaving the
// window also comes here.
void tavuClavier::onLeftUp(wxMouseEvent&) {
  dirty = true;
  if (clickedPitch < 0) return;
  if (clickedInjected) {
    injectMidiMessage(makeMidiMsg(0x80 | clickedChannel, clickedPitch, 0));
  } else {
    std::lock_guard lock(engineMutex);
    sendNoteOffEntry(clickedPitch, 0, clickedChannel, 0);
  }
  clickedPitch = -1;
}

// The mouse is not captured, so a release outside may not arrive here; ending the note now keeps
// it from hanging.
void tavuClavier::onLeaveWindow(wxMouseEvent& event) {
  setStatusMessage(std::string());
  onLeftUp(event);
}

void tavuClavier::onMotion(wxMouseEvent& event) { point(event, false); }

void tavuClavier::onRightDown(wxMouseEvent& event) {
  dirty = true;
  point(event, true);
}

void tavuClavier::point(const wxMouseEvent& event, bool click) {
  const int x = event.GetX();
  const int y = event.GetY();
  if (x < kAllNotesOffZone) {
    if (click)
      allNotesOffNow();
    else
      setStatusMessage(tr("All note off").utf8_string());
    return;
  }
  TavuSolution* solution = currentSolution;
  if (!solution) return;
  const TavuUtilisateur& user = *solution->user;
  const int column = x / 7 - 1;
  // One less than the key, because drawProgrammeMarks draws programme 59 in the column of key 60.
  const int programme = clampInt(column - 1, 0, 127);
  const Band band = bandAt(y);
  const int channel = clampInt(bandChannel(band, y, solution->hardware->defaultin), 0, 15);
  if (click) {
    if (band == Band::out) {
      std::lock_guard lock(engineMutex);
      sendProgramChange(programme, channel, 0);
    } else {
      injectMidiMessage(makeMidiMsg(0xC0 | channel, programme, 0));
    }
    return;
  }
  // Only the input side is named with the user's transposition.
  const int transposition = band == Band::out ? 0 : user.transpose.load();
  const std::string note = formatNote(clampInt(column, 0, 127), user.nomnote, transposition, 0, false, false);
  const char* text =
      band == Band::out ? "Midi-out Programme %d / Note %s / Canal %d" : "Midi-in Programme %d / Note %s / Canal %d";
  // Channels are shown from 1, programmes from 0 or 1 as the user chose; the numbers sent on a
  // click stay zero-based.
  setStatusMessage(
      wxString::Format(tr(text), programme + (user.offsetprog ? 1 : 0), wxString::FromUTF8(note), channel + 1)
          .utf8_string());
}

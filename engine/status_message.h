#pragma once
// The status text that the next tick shows in the main window, the monitor
// and the score window.

#include <string>

// The texts that gestures show. Each is translated once for the language in
// force, so that showing one on a gesture allocates nothing.
enum class StatusText {
  styleSelected,
  cellSelected,
  sequenceSelected,
  mappingSelected,
  transposeUp,
  transposeDown,
  tapTempo,
  allNoteOff,
  scoreVoiceBounce,    // "%d": the voice
  scoreVoiceInactive,  // "%d": the voice
  midiClockLate,       // "%d": the late ticks so far
};

// Translates every status text with the catalogues installed now: to be
// called whenever they change (a language change). Any ordinary thread;
// allocates.
void translateStatusTexts();
// Any thread, the engine thread's gestures included; never allocates.
// `number` takes the place of the text's "%d", if it has one.
void setStatusMessage(StatusText text, int number = 0);
// A text of the windows' own (a position, a progress). GUI thread or any
// ordinary thread; allocates.
void setStatusMessage(const std::string& text);
// The windows' tick; allocates. Empty until a text was set.
std::string statusMessage();

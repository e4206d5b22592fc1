#pragma once
// MIDI options that the hardware start-up sets from the hardware document,
// the once-flags of the resets and the pitch-bend ranges. Written on the GUI
// thread or the engine thread, read by every sender without a lock.

#include <array>
#include <atomic>
#include <cstdint>

extern std::atomic<bool> generalMidiMode;  // physical channel 9 belongs to channel 9 alone
extern std::atomic<bool> doubleNoteOff;    // a note-off is also sent as a note-on of velocity 0
extern std::atomic<int> legatoDelay;       // ms between a note-off and the next note-on of its pitch
extern std::atomic<bool> allNotesOffSent;
extern std::atomic<bool> controllersResetSent;
extern std::array<std::atomic<int>, 16> pitchBendRange;

inline void setGeneralMidiMode(bool on) { generalMidiMode = on; }
inline void setDoubleNoteOff(bool on) { doubleNoteOff = on; }
inline void setLegatoDelay(int ms) { legatoDelay = ms; }

// Called for every message that really leaves for a port: a note-on
// re-arms all-notes-off, anything that reset-all-controllers undoes re-arms
// that reset.
void clearOnceFlagsFor(std::uint32_t sent);

// Back to the state of a fresh MIDI layer.
void resetMidiOptions();

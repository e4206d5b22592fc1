/*
 * Keeps the options as atomics and re-arms the two reset once-flags by what was really sent.
 */
#include "engine/midi/midi_options.h"

#include "engine/midi/midi_msg.h"

std::atomic<bool> generalMidiMode{false};
std::atomic<bool> doubleNoteOff{false};
std::atomic<int> legatoDelay{0};
std::atomic<bool> allNotesOffSent{false};
std::atomic<bool> controllersResetSent{false};
std::array<std::atomic<int>, 16> pitchBendRange{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

void resetMidiOptions() {
  allNotesOffSent = false;
  controllersResetSent = false;
  for (auto& range : pitchBendRange) range = 2;
}

void clearOnceFlagsFor(std::uint32_t sent) {
  // A note-on of velocity 0 counts as a release and leaves the flag set.
  if (isNoteOnMsg(sent)) allNotesOffSent = false;
  switch (midiMsgKind(sent)) {
    case kindControlChange:
      // 121 is reset-all-controllers itself, which must not clear the flag that records it.
      if (controllerNumber(sent) != 121) controllersResetSent = false;
      break;
    case kindKeyAftertouch:
    case kindChannelAftertouch:
    case kindPitchBend:
      controllersResetSent = false;
      break;
    default:
      break;
  }
}

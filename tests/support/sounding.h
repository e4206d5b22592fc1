#pragma once
// What a listener would still hear from the output ports: each port's
// messages replayed in order. A note-on sounds its key on its channel until
// a note-off of that key there, or an All Sound Off or All Notes Off of the
// channel; a key struck several times stops with one note-off, as on the
// modules the output serves (which is why the output sends one note-off for
// the last of several holders).

#include <string>
#include <utility>
#include <vector>

#include "engine/midi/midi_msg.h"

struct PortMessage {
  int port;
  std::vector<std::uint8_t> bytes;
};

// "port P channel C pitch N" for each key left sounding.
std::vector<std::string> soundingNotes(const std::vector<PortMessage>& messages);
// The messages that are no whole MIDI message (a short message of its own
// length with data bytes below 128, or F0 ... F7).
std::vector<std::string> malformedMessages(const std::vector<PortMessage>& messages);

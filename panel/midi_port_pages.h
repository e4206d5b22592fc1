#pragma once
// The hardware pages of the MIDI ports: a MIDI-in port (device and direct
// rule), a MIDI-out port (device, commands sent at opening, fine tuning,
// latency, channels), the default channels and the thru mode of each
// channel. They edit the hardware record; the port pages take the port
// number as the context's second value.

#include "panel/page_description.h"

// The device lists are those installed now: the builder fills the panel's
// device choice list.
PageDescription midiInPage(const PageContext& context);
PageDescription midiOutPage(const PageContext& context);
PageDescription defaultChannelsPage();
PageDescription midiThruPage();

// A hexadecimal number typed whole (blanks before, a sign, "0x"), within
// the signed 32-bit range; nothing otherwise.
std::optional<int> parseHexInt(const std::string& text);

// The fine-tuning spin of an output port ("finetuning", heard at once): it
// offers only what the engine takes together with the user's own tuning.
ControlSpec portFineTuningSpec(const std::string& help);
// A live value of that spin to the running port, with the user's tuning;
// outside the engine lock.
void sendPortFineTuning(int port, int value);

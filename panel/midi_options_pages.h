#pragma once
// The hardware pages of the MIDI layer's rules: the general MIDI options
// (most of them heard only after a restart) and one MIDI processor of the
// input, output or thru lists (heard from the next message on).

#include <string>

#include "panel/page_description.h"

PageDescription midiOptionsPage();
// The context's record is the processor, its second value the list that
// holds it.
PageDescription midiProcessorPage(const PageContext& context);

// A processor's type field as its combo box shows it: a kind name for
// "any" and the channel-message status nibbles, the number otherwise.
std::string processorTypeText(const ChoiceList& kinds, int type);
// The type a combo box text stands for: a number as typed (held to the
// 32-bit range), a kind name's nibble; -1 ("any", "unchanged") for an
// empty text, a lone sign or any other text.
int processorTypeOf(const ChoiceList& kinds, const std::string& text);

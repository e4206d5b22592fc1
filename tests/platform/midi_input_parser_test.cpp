/*
 * Feeds byte deliveries to a MidiInputParser and compares what it hands to its callback, written
 * out as text, with the expected list. The text form lets one table hold short messages and
 * system-exclusive pieces alike, in the order they came.
 */
#include "platform/midi/midi_input_parser.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace platform::midi;

namespace {
// What the parser hands on: "s 403c90" for a short message (the packed
// value, status in the lowest byte), "x f0 7f 7f 04" for a piece of a
// system-exclusive message.
struct Collected {
  std::vector<std::string> items;
  static void callback(void* self, const MidiInput& input) {
    std::ostringstream text;
    text << std::hex << std::setfill('0');
    if (input.kind == MidiInput::Kind::shortMessage) {
      // The width lasts for one value only, so the loop below sets it again; hex and the zero fill
      // stay.
      text << "s " << std::setw(6) << input.message;
    } else {
      text << "x";
      for (int i = 0; i < input.length; ++i) text << " " << std::setw(2) << int(input.bytes[i]);
    }
    static_cast<Collected*>(self)->items.push_back(text.str());
  }
};

// One parser takes all deliveries of a case, so what it carries from one to the next shows; each
// case starts with a fresh one.
std::vector<std::string> parseAll(std::initializer_list<std::vector<std::uint8_t>> deliveries) {
  MidiInputParser parser;
  Collected collected;
  for (const auto& bytes : deliveries) parser.parse(bytes.data(), bytes.size(), 0, 0, &Collected::callback, &collected);
  return collected.items;
}
}  // namespace

TEST(MidiInputParser, SplitsDeliveriesIntoWholeMessages) {
  struct Case {
    const char* what;
    std::initializer_list<std::vector<std::uint8_t>> deliveries;
    std::vector<std::string> expected;
  } cases[] = {
      {"running status", {{0x80, 0x3C, 0x00, 0x3E, 0x00}}, {"s 003c80", "s 003e80"}},
      {"its own length only", {{0xC0, 0x05, 0x07}}, {"s 0005c0", "s 0007c0"}},
      {"a status cuts a message short", {{0x90, 0xC8, 0x40}}, {"s 0040c8"}},
      {"real-time bytes between", {{0x90, 0x3C, 0xF8, 0x40, 0xFE}}, {"s 0000f8", "s 403c90", "s 0000fe"}},
      {"truncated at the end of a delivery", {{0x90, 0x3C}, {0x40}}, {}},
      {"stray data and end bytes", {{0x40, 0xF7, 0x41, 0x90, 0x3C, 0xF7, 0x40}}, {}},
      {"system common stops running status",
       {{0x90, 1, 2, 0xF6, 3, 4, 0xF2, 5, 6}},
       {"s 020190", "s 0000f6", "s 0605f2"}},
      {"system exclusive in pieces",
       {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7}},
       {"x f0 7f 7f 04", "x 01 00 64 f7"}},
      {"real-time bytes inside", {{0xF0, 0x7F, 0xF8, 0x7F, 0xF7}}, {"s 0000f8", "x f0 7f 7f f7"}},
      {"carried on by the next delivery", {{0xF0, 0x7F}, {0x7F, 0xF7}}, {"x f0 7f", "x 7f f7"}},
      {"a new start drops what was unfinished", {{0xF0, 0x7F, 0xF0, 0x01, 0xF7}}, {"x f0 01 f7"}},
      {"a status ends it unfinished", {{0xF0, 0x7F, 0x90, 0x3C, 0x40, 0x01, 0xF7}}, {"s 403c90"}},
  };
  // In the case of a message cut short, C8 ends the unfinished 90 and takes 40 as its own data,
  // giving 0040c8. A short message split between deliveries is lost, while a system-exclusive one
  // goes on in the next.
  for (const Case& c : cases) EXPECT_EQ(parseAll(c.deliveries), c.expected) << c.what;
}

/*
 * Replays captured port messages to find the keys still sounding at the end, and separately picks
 * out messages that are not whole MIDI messages. The two functions share no state and return
 * readable lines for a failing test to show.
 */
#include "tests/support/sounding.h"

#include <map>
#include <sstream>
#include <tuple>

#include "platform/midi/midi_bytes.h"

std::vector<std::string> soundingNotes(const std::vector<PortMessage>& messages) {
  std::map<std::tuple<int, int, int>, int> struck;
  for (const PortMessage& m : messages) {
    MidiMsg msg = platform::midi::packShortMessage(m.bytes.data(), m.bytes.size());
    int channel = midiMsgChannel(msg);
    if (isNoteOnMsg(msg)) {
      ++struck[{m.port, channel, midiMsgData1(msg)}];
    } else if (isNoteOffMsg(msg)) {
      // One note-off removes the key however often it was struck; erasing a key that is not there
      // does nothing.
      struck.erase({m.port, channel, midiMsgData1(msg)});
    } else if (isChannelSilencerMsg(msg)) {
      std::erase_if(struck, [&](const auto& entry) {
        return std::get<0>(entry.first) == m.port && std::get<1>(entry.first) == channel;
      });
    }
  }
  std::vector<std::string> left;
  // The map yields keys by port, channel and pitch, not in the order struck.
  for (const auto& [key, times] : struck) {
    std::ostringstream text;
    text << "port " << std::get<0>(key) << " channel " << std::get<1>(key) << " pitch " << std::get<2>(key);
    left.push_back(text.str());
  }
  return left;
}

std::vector<std::string> malformedMessages(const std::vector<PortMessage>& messages) {
  std::vector<std::string> bad;
  for (const PortMessage& m : messages) {
    const auto& b = m.bytes;
    bool sysex = b.size() >= 2 && b.front() == 0xF0 && b.back() == 0xF7;
    // Tests only the bytes between F0 and F7, so F0 F7 alone passes.
    for (std::size_t i = 1; sysex && i + 1 < b.size(); ++i) sysex = b[i] < 0x80;
    bool whole = !b.empty() && b.size() == platform::midi::shortMessageLength(b[0]);
    for (std::size_t i = 1; whole && i < b.size(); ++i) whole = b[i] < 0x80;
    if (sysex || whole) continue;
    std::ostringstream text;
    text << "port " << m.port << ":" << std::hex;
    for (std::uint8_t byte : b) text << " " << int(byte);
    bad.push_back(text.str());
  }
  return bad;
}

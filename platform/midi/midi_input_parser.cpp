#include "platform/midi/midi_input_parser.h"

#include <algorithm>

#include "platform/midi/midi_bytes.h"

namespace platform::midi {

void MidiInputParser::reset() {
  inSysex_ = false;
  pieceLength_ = 0;
}

void MidiInputParser::flushSysex(const MidiInput& stamp, MidiInCallback callback, void* context) {
  if (pieceLength_ == 0) return;
  MidiInput input = stamp;
  input.kind = MidiInput::Kind::sysexPiece;
  std::copy_n(piece_, pieceLength_, input.bytes);
  input.length = pieceLength_;
  pieceLength_ = 0;
  callback(context, input);
}

void MidiInputParser::appendSysex(std::uint8_t byte, const MidiInput& stamp, MidiInCallback callback, void* context) {
  piece_[pieceLength_++] = byte;
  if (pieceLength_ == sizeof piece_ || byte == 0xF7) flushSysex(stamp, callback, context);
}

void MidiInputParser::parse(const std::uint8_t* bytes, std::size_t length, TimeMs time, MicroTime arrivedUs,
                            MidiInCallback callback, void* context) {
  MidiInput stamp{};
  stamp.timeMs = time;
  stamp.arrivedUs = arrivedUs;
  std::uint8_t message[3] = {};
  std::size_t have = 0, need = 0;  // the short message being assembled; need 0: none
  std::uint8_t running = 0;
  auto emitShort = [&](const std::uint8_t* data, std::size_t count) {
    MidiInput input = stamp;
    input.kind = MidiInput::Kind::shortMessage;
    input.message = packShortMessage(data, count);
    callback(context, input);
  };
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte >= 0xF8) {
      // Real-time bytes interrupt nothing.
      emitShort(&byte, 1);
      continue;
    }
    if (byte == 0xF7) {
      // Outside a system-exclusive message it is a status like any other.
      if (inSysex_) appendSysex(byte, stamp, callback, context);
      inSysex_ = false;
      have = need = 0;
      running = 0;
      continue;
    }
    if (byte >= 0x80) {
      // Any other status ends what was open: the receiver starts its
      // system-exclusive assembly afresh at the next F0.
      have = need = 0;
      running = 0;
      inSysex_ = byte == 0xF0;
      pieceLength_ = 0;
      if (inSysex_) {
        appendSysex(byte, stamp, callback, context);
        continue;
      }
      message[have++] = byte;
      need = shortMessageLength(byte);
      if (byte < 0xF0) running = byte;
    } else if (inSysex_) {
      appendSysex(byte, stamp, callback, context);
      continue;
    } else if (need == 0) {
      if (running == 0) continue;  // a data byte that belongs to nothing
      message[have++] = running;
      need = shortMessageLength(running);
      message[have++] = byte;
    } else {
      message[have++] = byte;
    }
    if (have == need) {
      emitShort(message, need);
      have = need = 0;
    }
  }
  // The rest of an open system-exclusive message comes with a later delivery.
  if (inSysex_) flushSysex(stamp, callback, context);
}

}  // namespace platform::midi

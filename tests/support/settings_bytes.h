/*
 * Assembles settings files in memory by appending fields to one byte vector. Each writer returns
 * the object itself, so calls chain in file order, and the free functions at the end chain them
 * into four whole layouts: a program or a bank, with its values listed or as one opaque chunk.
 */
#pragma once
// Plug-in settings files built field by field for the tests, big-endian, as
// the tiny test plug-ins read them.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Takes exactly four characters and the terminator. The first lands in the highest byte, so u32()
// writes the text in reading order.
constexpr std::uint32_t tag(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 | static_cast<unsigned char>(text[3]);
}

inline constexpr std::uint32_t kInstrumentId = tag("SvIn");
inline constexpr std::uint32_t kEffectId = tag("SvFx");
inline constexpr std::size_t kNameBytes = 28;

// Settings files written field by field, big-endian.
class SettingsBytes {
 public:
  SettingsBytes& u32(std::uint32_t value) {
    // Highest byte first: 1 becomes 00 00 00 01.
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
  }
  SettingsBytes& f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }
  // The name field as written, zero-filled; 28 bytes of text leave no
  // terminator.
  SettingsBytes& name(const std::string& text) {
    // Always 28 bytes, so a five-letter name is followed by 23 zeros.
    Bytes field(kNameBytes, 0);
    std::copy(text.begin(), text.end(), field.begin());
    return raw(field);
  }
  SettingsBytes& raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  SettingsBytes& zeros(std::size_t count) { return raw(Bytes(count, 0)); }
  // The six fields every file and every program of a bank begins with.
  SettingsBytes& header(std::uint32_t fxMagic, std::uint32_t fxId) {
    // Six fields of four bytes, 24 in all.
    return u32(tag("CcnK")).u32(0).u32(fxMagic).u32(1).u32(fxId).u32(1);
  }
  SettingsBytes& program(std::uint32_t fxId, const std::string& text, const std::vector<float>& values) {
    // The count comes from `values` itself; two values make 24 + 4 + 28 + 8 = 64 bytes.
    header(tag("FxCk"), fxId).u32(static_cast<std::uint32_t>(values.size())).name(text);
    for (float value : values) f32(value);
    return *this;
  }
  // The length goes before the data, so three bytes of data take seven.
  SettingsBytes& chunk(const Bytes& data) { return u32(static_cast<std::uint32_t>(data.size())).raw(data); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

struct ProgramEntry {
  std::string name;
  std::vector<float> values;
};

inline Bytes programFile(std::uint32_t fxId, const std::string& name, const std::vector<float>& values) {
  return SettingsBytes().program(fxId, name, values).bytes();
}

inline Bytes programChunkFile(const std::string& name, const Bytes& chunk) {
  return SettingsBytes().header(tag("FPCh"), kInstrumentId).u32(0).name(name).chunk(chunk).bytes();
}

inline Bytes bankFile(const std::vector<ProgramEntry>& programs) {
  SettingsBytes file;
  // The first program starts at byte 156: 24 of header, 4 of count, 128 of zeros. Each program
  // then repeats a full header of its own.
  file.header(tag("FxBk"), kInstrumentId).u32(static_cast<std::uint32_t>(programs.size())).zeros(128);
  for (const ProgramEntry& entry : programs) file.program(kInstrumentId, entry.name, entry.values);
  return file.bytes();
}

inline Bytes bankChunkFile(const Bytes& chunk) {
  return SettingsBytes().header(tag("FBCh"), kInstrumentId).u32(0).zeros(128).chunk(chunk).bytes();
}

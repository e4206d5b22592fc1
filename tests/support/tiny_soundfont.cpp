/*
 * Builds a SoundFont 2 file in memory as nested RIFF chunks: little-endian helpers fill the
 * records, chunk and list wrap them, and the INFO, sample and preset lists are joined and written
 * at once. The preset tables refer to each other by index: header to bag, bag to generator,
 * generator to instrument, and so on down to the sample. Each table ends with a terminal record
 * that closes the range of the one before, so adding a record means moving the indices that
 * follow.
 */
#include "tests/support/tiny_soundfont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "tests/support/byte_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 440 Hz at 44000 Hz is exactly 100 samples a cycle, so a loop over whole
// cycles joins without a click and the pitch is exact.
constexpr int kSampleRate = 44000;
constexpr int kSamplesPerCycle = 100;
constexpr int kCycles = 20;
// The loop runs from sample 500 to 1500 of 2000, on cycle boundaries, with five whole cycles on
// either side.
constexpr int kLoopStart = 5 * kSamplesPerCycle;
constexpr int kLoopEnd = 15 * kSamplesPerCycle;
constexpr int kSampleEnd = kCycles * kSamplesPerCycle;
// Counted in samples, not bytes; the format wants silence after each sample.
constexpr int kTrailingZeros = 46;
constexpr int kKeyOfRate = 69;

constexpr std::uint16_t kGenInstrument = 41;
constexpr std::uint16_t kGenSampleId = 53;
constexpr std::uint16_t kGenSampleModes = 54;
constexpr std::uint16_t kContinuousLoop = 1;
constexpr std::uint16_t kMonoSample = 1;

void put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(value >> 16));
}

void putTag(Bytes& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

// A record's name field: zero-filled, always terminated.
void putName(Bytes& out, const std::string& name) {
  constexpr std::size_t kField = 20;
  // Keeps at most 19 characters so that a zero always follows: "Sine 0:5" takes 8 bytes and is
  // filled with 12 zeros.
  std::size_t used = std::min(name.size(), kField - 1);
  out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(used));
  out.insert(out.end(), kField - used, 0);
}

Bytes chunk(const char (&tag)[5], const Bytes& body) {
  Bytes out;
  putTag(out, tag);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // The pad byte is not counted in the size above: a body of 5 bytes declares 5 and occupies 6.
  if (body.size() % 2 != 0) out.push_back(0);
  return out;
}

Bytes list(const char (&type)[5], const std::vector<Bytes>& chunks) {
  Bytes body;
  putTag(body, type);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return chunk("LIST", body);
}

Bytes text(const std::string& value) {
  Bytes out(value.begin(), value.end());
  out.push_back(0);
  // The text's own length is made even with a second zero, counted in the chunk size: "none" takes
  // 4 bytes, a terminator and one more, 6 in all.
  if (out.size() % 2 != 0) out.push_back(0);
  return out;
}

Bytes infoList(const std::string& name, const std::string& copyright, const std::string& comment) {
  Bytes version;
  // Major number first, then minor: version 2.01.
  put16(version, 2);
  put16(version, 1);
  return list("INFO", {chunk("ifil", version), chunk("isng", text("EMU8000")), chunk("INAM", text(name)),
                       chunk("ICOP", text(copyright)), chunk("ICMT", text(comment))});
}

Bytes sampleList() {
  Bytes samples;
  for (int i = 0; i < kSampleEnd; ++i) {
    double phase = 2.0 * std::numbers::pi * i / kSamplesPerCycle;
    // The peak is half of full scale. Going through int16_t keeps the two's complement bits of
    // negative values: -16384 becomes C000, stored as 00 C0.
    put16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(16384.0 * std::sin(phase)))));
  }
  // Twice the count, as each sample takes two bytes.
  samples.insert(samples.end(), 2 * kTrailingZeros, 0);
  return list("sdta", {chunk("smpl", samples)});
}

// Bag and generator records are both a pair of 16-bit words.
Bytes wordPairs(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs) {
  Bytes out;
  for (auto [first, second] : pairs) {
    put16(out, first);
    put16(out, second);
  }
  return out;
}

// A single ten-byte terminal record, since neither the presets nor the instrument have modulators.
Bytes terminalModulator() { return Bytes(10, 0); }

void putPresetHeader(Bytes& out, const std::string& name, int programme, int bank, std::size_t bagIndex) {
  putName(out, name);
  put16(out, static_cast<std::uint16_t>(programme));
  put16(out, static_cast<std::uint16_t>(bank));
  put16(out, static_cast<std::uint16_t>(bagIndex));
  put32(out, 0);  // library
  put32(out, 0);  // genre
  put32(out, 0);  // morphology
}

void putInstrument(Bytes& out, const std::string& name, std::uint16_t bagIndex) {
  putName(out, name);
  put16(out, bagIndex);
}

void putSampleHeader(Bytes& out, const std::string& name, std::uint32_t end, std::uint32_t loopStart,
                     std::uint32_t loopEnd, std::uint32_t rate, std::uint8_t pitch, std::uint16_t type) {
  putName(out, name);
  put32(out, 0);  // start
  put32(out, end);
  put32(out, loopStart);
  put32(out, loopEnd);
  put32(out, rate);
  out.push_back(pitch);
  out.push_back(0);  // pitch correction
  put16(out, 0);     // link
  put16(out, type);
}

// Takes the presets by value, so sorting leaves the caller's order alone. An empty list still
// gives valid terminal records.
Bytes presetList(std::vector<TinyPreset> presets) {
  // Readers look presets up by bank and programme in header order.
  std::stable_sort(presets.begin(), presets.end(), [](const TinyPreset& a, const TinyPreset& b) {
    return a.bank != b.bank ? a.bank < b.bank : a.programme < b.programme;
  });
  Bytes headers;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> bags;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> generators;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const TinyPreset& p = presets[i];
    putPresetHeader(headers, "Sine " + std::to_string(p.bank) + ":" + std::to_string(p.programme), p.programme, p.bank,
                    i);
    // Each preset has one bag with one generator, so the same index i serves the header, the bag
    // and the generator.
    bags.emplace_back(static_cast<std::uint16_t>(i), 0);
    generators.emplace_back(kGenInstrument, 0);
  }
  // Closes the last preset's range: with two presets, the headers name bags 0 and 1 and this one
  // names 2, just as the last bag names generator 2.
  putPresetHeader(headers, "EOP", 0, 0, presets.size());
  bags.emplace_back(static_cast<std::uint16_t>(presets.size()), 0);
  generators.emplace_back(0, 0);

  Bytes instruments;
  putInstrument(instruments, "Sine", 0);
  putInstrument(instruments, "EOI", 1);
  // The sample's generator must close the zone.
  Bytes instrumentGenerators = wordPairs({{kGenSampleModes, kContinuousLoop}, {kGenSampleId, 0}, {0, 0}});

  Bytes samples;
  // Offsets count samples from the start of the sample data; the end leaves out the trailing
  // zeros.
  putSampleHeader(samples, "Sine", kSampleEnd, kLoopStart, kLoopEnd, kSampleRate, kKeyOfRate, kMonoSample);
  putSampleHeader(samples, "EOS", 0, 0, 0, 0, 0, 0);

  // The chunks stand in the order the format fixes. In ibag the only zone starts at generator 0
  // and the terminal bag names 2, so the zone owns the loop mode and the sample generator.
  return list("pdta", {chunk("phdr", headers), chunk("pbag", wordPairs(bags)), chunk("pmod", terminalModulator()),
                       chunk("pgen", wordPairs(generators)), chunk("inst", instruments),
                       chunk("ibag", wordPairs({{0, 0}, {2, 0}})), chunk("imod", terminalModulator()),
                       chunk("igen", instrumentGenerators), chunk("shdr", samples)});
}

}  // namespace

void writeTinySoundfont(const std::string& path, const std::vector<TinyPreset>& presets, const std::string& name,
                        const std::string& copyright, const std::string& comment) {
  Bytes body;
  putTag(body, "sfbk");
  for (const Bytes& part : {infoList(name, copyright, comment), sampleList(), presetList(presets)}) {
    body.insert(body.end(), part.begin(), part.end());
  }
  writeByteFile(path, chunk("RIFF", body));
}

#include "engine/audio/plugin_settings_file.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/plugins/plugin.h"

using platform::plugins::Plugin;

namespace {
constexpr std::uint32_t fourCc(const char (&text)[5]) {
  return std::uint32_t{static_cast<unsigned char>(text[0])} << 24 |
         std::uint32_t{static_cast<unsigned char>(text[1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(text[2])} << 8 | std::uint32_t{static_cast<unsigned char>(text[3])};
}

constexpr std::uint32_t kChunkMagic = fourCc("CcnK");
constexpr std::uint32_t kProgramMagic = fourCc("FxCk");
constexpr std::uint32_t kProgramChunkMagic = fourCc("FPCh");
constexpr std::uint32_t kBankMagic = fourCc("FxBk");
constexpr std::uint32_t kBankChunkMagic = fourCc("FBCh");
constexpr std::uint32_t kFormatVersion = 1;

constexpr std::size_t kNameBytes = 28;
constexpr std::size_t kBankFutureBytes = 128;
// The magic, byte size, fx magic, version, ID and fx version a bank repeats
// before each of its programs.
constexpr std::size_t kProgramHeaderBytes = 24;
// Everything a chunk program file holds after its byte size, but the chunk.
constexpr std::uint32_t kProgramChunkFixedBytes = 5 * 4 + kNameBytes + 4;
// Settings files are a few kilobytes; a larger one is no settings file.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// The format's integers are signed; the messages show them so.
int asSigned(std::uint32_t value) { return static_cast<int>(value); }

// A plug-in's count; a negative one holds nothing.
std::uint32_t countOf(int count) { return static_cast<std::uint32_t>(std::max(count, 0)); }

bool refuseUnreadable(const std::string& file) {
  wxLogError(wxGetTranslation("Erreur: le Fichier de reglages %s ne peut etre ouvert"), wxString::FromUTF8(file));
  return false;
}

bool refuseWithoutChunk() {
  wxLogError(wxGetTranslation("Erreur: le VST ne peut envoyer ses reglages par effGetChunk"));
  return false;
}

// Every read fails, taking nothing, when fewer bytes are left than it needs.
class BigEndianReader {
 public:
  explicit BigEndianReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  bool take(std::size_t size, std::span<const std::uint8_t>& field) {
    if (size > rest_.size()) return false;
    field = rest_.first(size);
    rest_ = rest_.subspan(size);
    return true;
  }
  bool skip(std::size_t size) {
    std::span<const std::uint8_t> ignored;
    return take(size, ignored);
  }
  bool u32(std::uint32_t& value) {
    std::span<const std::uint8_t> field;
    if (!take(4, field)) return false;
    value = std::uint32_t{field[0]} << 24 | std::uint32_t{field[1]} << 16 | std::uint32_t{field[2]} << 8 | field[3];
    return true;
  }
  bool f32(float& value) {
    std::uint32_t bits = 0;
    if (!u32(bits)) return false;
    value = std::bit_cast<float>(bits);
    return true;
  }
  // A name field whose writer may have left out the terminator.
  bool name(std::string& value) {
    std::span<const std::uint8_t> field;
    if (!take(kNameBytes, field)) return false;
    std::array<char, kNameBytes> text;
    std::copy(field.begin(), field.end(), text.begin());
    text.back() = '\0';
    value = text.data();
    return true;
  }

 private:
  std::span<const std::uint8_t> rest_;
};

// What follows a program's header: its parameter count, name and values,
// given to the current program when `apply`. Values past the plug-in's
// parameters are read over.
bool readProgram(BigEndianReader& in, Plugin& plugin, bool apply) {
  std::uint32_t count = 0;
  std::string name;
  if (!in.u32(count) || !in.name(name)) return false;
  if (apply) plugin.setProgramName(name);
  const std::uint32_t parameters = countOf(plugin.info().numParams);
  for (std::uint32_t index = 0; index < count; ++index) {
    float value = 0;
    if (!in.f32(value)) return false;
    if (apply && index < parameters) plugin.setParameter(static_cast<int>(index), value);
  }
  return true;
}

bool readChunk(BigEndianReader& in, Plugin& plugin, bool program) {
  std::uint32_t size = 0;
  std::span<const std::uint8_t> chunk;
  if (!in.u32(size) || !in.take(size, chunk)) return false;
  plugin.setChunk(program, std::vector<std::uint8_t>(chunk.begin(), chunk.end()));
  return true;
}

// The parameter count of a chunk program is not used.
bool readProgramChunk(BigEndianReader& in, Plugin& plugin) {
  std::string name;
  if (!in.skip(4) || !in.name(name)) return false;
  plugin.setProgramName(name);
  return readChunk(in, plugin, true);
}

// The plug-in is left on the program it was on, even when the file ends
// early.
bool readBank(BigEndianReader& in, Plugin& plugin) {
  std::uint32_t count = 0;
  if (!in.u32(count) || !in.skip(kBankFutureBytes)) return false;
  const std::uint32_t programs = countOf(plugin.info().numPrograms);
  const int current = plugin.program();
  bool complete = true;
  for (std::uint32_t index = 0; complete && index < count; ++index) {
    const bool apply = index < programs;
    if (apply) plugin.setProgram(static_cast<int>(index));
    complete = in.skip(kProgramHeaderBytes) && readProgram(in, plugin, apply);
  }
  plugin.setProgram(current);
  return complete;
}

// The longest start of `text` within `limit` bytes that does not cut a
// UTF-8 character.
std::string utf8Prefix(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

class BigEndianWriter {
 public:
  void u32(std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  void append(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// False when the file cannot be read whole or is too large to be settings.
bool readWholeFile(const std::string& file, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kMaxFileBytes) return false;
  std::ifstream in(file, std::ios::binary);
  bytes.resize(size);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)));
}
}  // namespace

bool applyVstSettingsBytes(const std::string& file, std::span<const std::uint8_t> bytes, Plugin& plugin) {
  BigEndianReader in(bytes);
  std::uint32_t chunkMagic = 0;
  if (!in.u32(chunkMagic)) return refuseUnreadable(file);
  if (chunkMagic != kChunkMagic) {
    wxLogError(wxGetTranslation("Erreur: le Fichier de reglages %s n'est pas au format valide de Cubase (%d != %d)"),
               wxString::FromUTF8(file), asSigned(chunkMagic), asSigned(kChunkMagic));
    return false;
  }
  std::uint32_t fxMagic = 0;
  std::uint32_t fxId = 0;
  if (!in.skip(4) || !in.u32(fxMagic) || !in.skip(4) || !in.u32(fxId) || !in.skip(4)) return refuseUnreadable(file);
  const std::int32_t uniqueId = plugin.info().uniqueId;
  if (asSigned(fxId) != uniqueId)
    wxLogMessage(wxGetTranslation("Le Fichier de reglages %s n'est pas associe au VST (%d != %d)"),
                 wxString::FromUTF8(file), asSigned(fxId), uniqueId);
  bool complete = false;
  switch (fxMagic) {
    case kProgramMagic:
      complete = readProgram(in, plugin, true);
      break;
    case kProgramChunkMagic:
      complete = readProgramChunk(in, plugin);
      break;
    case kBankMagic:
      complete = readBank(in, plugin);
      break;
    case kBankChunkMagic:
      complete = in.skip(4 + kBankFutureBytes) && readChunk(in, plugin, false);
      break;
    default:
      wxLogError(
          wxGetTranslation("Erreur: le Fichier de reglages %s ne contient pas un ordre correct(%d != %d %d %d %d)"),
          wxString::FromUTF8(file), asSigned(fxMagic), asSigned(kBankChunkMagic), asSigned(kBankMagic),
          asSigned(kProgramChunkMagic), asSigned(kProgramMagic));
      return false;
  }
  return complete || refuseUnreadable(file);
}

bool loadVstSettingsFile(const std::string& file, Plugin* plugin) {
  if (!plugin) {
    wxLogError(wxGetTranslation("Erreur: le Fichier de reglages %s n'est appicable qu'a un VST ouvert "),
               wxString::FromUTF8(file));
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!readWholeFile(file, bytes)) return refuseUnreadable(file);
  return applyVstSettingsBytes(file, bytes, *plugin);
}

bool saveVstSettingsFile(const std::string& file, Plugin* plugin) {
  if (!plugin) {
    wxLogError(wxGetTranslation("Erreur: le Fichier de reglages %s n'est faisable qu'a partir d'un VST ouvert "),
               wxString::FromUTF8(file));
    return false;
  }
  if (plugin->chunk(true).empty()) return refuseWithoutChunk();
  // Opened before the program is renamed, so that a file that cannot be
  // written leaves the plug-in as it was.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return refuseUnreadable(file);
  const std::string name = utf8Prefix(std::filesystem::path(file).stem().string(), kNameBytes - 1);
  plugin->setProgramName(name);
  // Asked again: the chunk now carries the new name.
  const std::vector<std::uint8_t> chunk = plugin->chunk(true);
  if (chunk.empty()) return refuseWithoutChunk();

  std::array<std::uint8_t, kNameBytes> nameField{};
  std::copy(name.begin(), name.end(), nameField.begin());
  const auto chunkSize = static_cast<std::uint32_t>(chunk.size());
  BigEndianWriter writer;
  writer.u32(kChunkMagic);
  writer.u32(kProgramChunkFixedBytes + chunkSize);
  writer.u32(kProgramChunkMagic);
  writer.u32(kFormatVersion);
  writer.u32(static_cast<std::uint32_t>(plugin->info().uniqueId));
  writer.u32(static_cast<std::uint32_t>(plugin->info().version));
  writer.u32(0);
  writer.append(nameField);
  writer.u32(chunkSize);
  writer.append(chunk);
  const std::vector<std::uint8_t>& bytes = writer.bytes();
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out.good() || refuseUnreadable(file);
}

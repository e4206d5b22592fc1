/*
 * Writes and reads whole binary files and builds ZIP archives in memory as byte strings. Ordinary
 * archives go through the wxWidgets ZIP writer, onto a memory stream or, when a data descriptor is
 * wanted, onto a stream that only appends. The full Zip64 archive is put together by hand from
 * little-endian fields, since its layout is not the one that writer makes.
 */
#include "tests/documents/document_fixtures.h"

#include <wx/mstream.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// A stream that cannot seek back, so the writer must follow each entry with
// a data descriptor.
class ForwardOnlyStream : public wxOutputStream {
 public:
  // Keeps a reference, so the string must outlive the stream.
  explicit ForwardOnlyStream(std::string& bytes) : bytes_(bytes) {}
  bool IsSeekable() const override { return false; }

 protected:
  size_t OnSysWrite(const void* buffer, size_t size) override {
    bytes_.append(static_cast<const char*>(buffer), size);
    return size;
  }
  wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(bytes_.size()); }

 private:
  std::string& bytes_;
};

void writeEntries(wxOutputStream& out, const std::vector<std::pair<std::string, std::string>>& entries,
                  ZipOptions options) {
  wxZipOutputStream zip(out);
  if (options.zip64) zip.SetFormat(wxZIP_FORMAT_ZIP64);
  for (const auto& [name, content] : entries) {
    // The ZIP stream takes ownership in PutNextEntry, so the entry is not deleted here.
    auto* entry = new wxZipEntry(name);
    entry->SetMethod(options.method);
    zip.PutNextEntry(entry);
    zip.Write(content.data(), content.size());
    zip.CloseEntry();
  }
  // Writes the central directory, so it must come before the caller takes the bytes.
  zip.Close();
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives a mask of all ones when the low bit is set and zero otherwise, which
    // applies the polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Lowest byte first: little(45, 2) gives 2D 00.
std::string little(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries, ZipOptions options) {
  std::string bytes;
  if (options.dataDescriptor) {
    ForwardOnlyStream out(bytes);
    writeEntries(out, entries, options);
    return bytes;
  }
  wxMemoryOutputStream out;
  writeEntries(out, entries, options);
  wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
  // The position is the number of bytes written; the buffer itself may be larger.
  return std::string(static_cast<const char*>(buffer->GetBufferStart()), buffer->GetIntPosition());
}

std::string makeFullZip64(const std::string& name, const std::string& content) {
  // All ones in a 32-bit field sends the reader to the Zip64 field for the real value.
  const std::string unknown32 = little(0xFFFFFFFF, 4), version = little(45, 2);
  const std::string common = version + little(0, 2) + little(0, 2) + little(0, 2) + little(0x21, 2) +
                             little(crc32(content), 4) + unknown32 + unknown32 + little(name.size(), 2);
  // The extra field takes 20 bytes: 4 for its id and length, 16 for two sizes. The central one
  // adds an 8-byte offset, which makes 28.
  std::string local = "PK\x03\x04" + common + little(20, 2) + name + little(1, 2) + little(16, 2) +
                      little(content.size(), 8) + little(content.size(), 8) + content;
  std::string central = "PK\x01\x02" + version + common + little(28, 2) + little(0, 2) + little(0, 2) + little(0, 2) +
                        little(0, 4) + unknown32 + name + little(1, 2) + little(24, 2) + little(content.size(), 8) +
                        little(content.size(), 8) + little(0, 8);
  // The 44 counts the bytes after this length field. The last two values are the directory's size
  // and its offset, which equals the length of the local part.
  std::string end64 = "PK\x06\x06" + little(44, 8) + version + version + little(0, 4) + little(0, 4) + little(1, 8) +
                      little(1, 8) + little(central.size(), 8) + little(local.size(), 8);
  std::string locator = "PK\x06\x07" + little(0, 4) + little(local.size() + central.size(), 8) + little(1, 4);
  std::string end = "PK\x05\x06" + little(0xFFFF, 2) + little(0xFFFF, 2) + little(0xFFFF, 2) + little(0xFFFF, 2) +
                    unknown32 + unknown32 + little(0, 2);
  return local + central + end64 + locator + end;
}

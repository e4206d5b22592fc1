#include "engine/audio/wav_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>

namespace {
constexpr std::uint64_t kHeaderBytesAfterSize = 36;
// A chunk of our own after the samples, "sorv" holding the program's name,
// marks the files this program recorded: WAV readers skip chunks they do not
// know, and a take may replace only such a file. After the data, it leaves
// the header as readers that expect 44 bytes want it.
constexpr std::string_view kOwnMark{"sorv\x0a\0\0\0Sorvalinte", 18};
// The RIFF size field is 32 bits: the data may fill what the header and the
// mark leave, in whole stereo frames.
constexpr std::uint64_t kMaxDataBytes =
    (std::numeric_limits<std::uint32_t>::max() - kHeaderBytesAfterSize - kOwnMark.size()) / 4 * 4;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void putLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t getLittleEndian32(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::array<unsigned char, 44> wavHeader(std::uint32_t dataBytes, std::uint32_t rate) {
  std::array<unsigned char, 44> header{};
  std::memcpy(&header[0], "RIFF", 4);
  putLittleEndian(&header[4], static_cast<std::uint32_t>(dataBytes + kHeaderBytesAfterSize + kOwnMark.size()), 4);
  std::memcpy(&header[8], "WAVEfmt ", 8);
  putLittleEndian(&header[16], 16, 4);
  putLittleEndian(&header[20], 1, 2);
  putLittleEndian(&header[22], 2, 2);
  putLittleEndian(&header[24], rate, 4);
  putLittleEndian(&header[28], rate * 4, 4);
  putLittleEndian(&header[32], 4, 2);
  putLittleEndian(&header[34], 16, 2);
  std::memcpy(&header[36], "data", 4);
  putLittleEndian(&header[40], dataBytes, 4);
  return header;
}

// Whether the file is one this program recorded, mark and all: nothing else
// may be replaced by one.
bool isOwnRecording(const std::string& path) {
  std::array<unsigned char, 44> found{};
  File file(std::fopen(path.c_str(), "rb"));
  if (!file || std::fread(found.data(), 1, found.size(), file.get()) != found.size()) return false;
  const auto expected = wavHeader(0, 0);
  // The sizes and the rate vary; the layout does not.
  auto same = [&](std::size_t from, std::size_t to) {
    return std::equal(found.begin() + from, found.begin() + to, expected.begin() + from);
  };
  if (!(same(0, 4) && same(8, 24) && same(32, 40))) return false;
  const std::uint64_t dataBytes = getLittleEndian32(&found[40]);
  if (getLittleEndian32(&found[4]) != dataBytes + kHeaderBytesAfterSize + kOwnMark.size()) return false;
  std::array<char, kOwnMark.size()> mark{};
  return ::fseeko(file.get(), static_cast<off_t>(found.size() + dataBytes), SEEK_SET) == 0 &&
         std::fread(mark.data(), 1, mark.size(), file.get()) == mark.size() &&
         std::string_view(mark.data(), mark.size()) == kOwnMark && std::fgetc(file.get()) == EOF;
}

// A new file at `wavPath` + ".part", or at another free name beside it when
// that one is taken: never an existing file, never through a link.
File createPart(const std::string& wavPath, std::string& partPath) {
  for (int n = 1; n <= 100; ++n) {
    partPath = wavPath + (n == 1 ? std::string() : "." + std::to_string(n)) + ".part";
    int fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      File part(::fdopen(fd, "wb"));
      if (!part) {
        ::close(fd);
        ::unlink(partPath.c_str());
      }
      return part;
    }
    if (errno != EEXIST) break;
  }
  partPath.clear();
  return nullptr;
}

// Where the take may go: `wavPath` when free or a recording of ours, else
// the first free numbered name beside it.
std::string recordingTarget(const std::string& wavPath) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(wavPath, error)) ||
      (fs::is_regular_file(wavPath, error) && isOwnRecording(wavPath)))
    return wavPath;
  const fs::path path(wavPath);
  for (int n = 2;; ++n) {
    fs::path candidate = path.parent_path() / (path.stem().string() + " (" + std::to_string(n) + ")");
    candidate += path.extension();
    if (!fs::exists(fs::symlink_status(candidate, error))) {
      wxLogMessage(wxGetTranslation("%s n'est pas un enregistrement audio de ce programme : il est garde, "
                                    "l'enregistrement va dans %s"),
                   wavPath, candidate.string());
      return candidate.string();
    }
  }
}

// Converts `dataBytes` bytes' worth of samples from `capture` into `wav`.
bool convertSamples(std::FILE* capture, std::FILE* wav, std::uint64_t dataBytes) {
  std::array<float, 1024> block;  // 4096 bytes of capture
  std::array<unsigned char, 2 * 1024> pcm;
  std::uint64_t samplesLeft = dataBytes / 2;
  while (samplesLeft > 0) {
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), samplesLeft));
    std::size_t got = std::fread(block.data(), sizeof(float), wanted, capture);
    if (got != wanted) return false;
    for (std::size_t i = 0; i < got; ++i)
      putLittleEndian(&pcm[2 * i], static_cast<std::uint16_t>(pcmSample(block[i])), 2);
    if (std::fwrite(pcm.data(), 2, got, wav) != got) return false;
    samplesLeft -= got;
  }
  return true;
}
}  // namespace

std::int16_t pcmSample(float sample) {
  float scaled = std::trunc(sample * 32768.0f);
  if (!(scaled > -32768.0f)) return -32768;  // NaN too
  if (scaled > 32767.0f) return 32767;
  return static_cast<std::int16_t>(scaled);
}

std::uint64_t wavDataBytes(std::uint64_t captureBytes) { return std::min(captureBytes / 4 * 2, kMaxDataBytes); }

bool writeWavFromCapture(const std::string& capturePath, const std::string& wavPath, double sampleRate) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::uint64_t captureBytes = fs::file_size(capturePath, error);
  File capture(error ? nullptr : std::fopen(capturePath.c_str(), "rb"));
  if (!capture) {
    wxLogError(wxGetTranslation("Erreur: le Fichier d'enregistrement audio temporaire ne peut etre lu"));
    return false;
  }
  std::uint64_t dataBytes = wavDataBytes(captureBytes);
  if (dataBytes < captureBytes / 4 * 2)
    wxLogMessage(wxGetTranslation("Audio recording %s cut at the 4 GiB that a WAV file can hold"), wavPath);
  std::string partPath;
  bool written = false;
  if (File wav = createPart(wavPath, partPath)) {
    auto header = wavHeader(static_cast<std::uint32_t>(dataBytes), static_cast<std::uint32_t>(sampleRate));
    written = std::fwrite(header.data(), 1, header.size(), wav.get()) == header.size() &&
              convertSamples(capture.get(), wav.get(), dataBytes) &&
              std::fwrite(kOwnMark.data(), 1, kOwnMark.size(), wav.get()) == kOwnMark.size() &&
              std::fflush(wav.get()) == 0 && ::fsync(::fileno(wav.get())) == 0;
    written = std::fclose(wav.release()) == 0 && written;
  }
  if (written) {
    fs::rename(partPath, recordingTarget(wavPath), error);
    written = !error;
  }
  if (!written) {
    if (!partPath.empty()) fs::remove(partPath, error);
    wxLogError(wxGetTranslation("Erreur: le Fichier d'enregistrement audio %s ne peut etre ecrit"), wavPath);
    return false;
  }
  capture.reset();
  fs::remove(capturePath, error);
  return true;
}

#include "engine/audio/wav_file.h"

#include <unistd.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace {
constexpr std::uint64_t kHeaderBytesAfterSize = 36;
// The RIFF size field is 32 bits: the data may fill what the header leaves,
// in whole stereo frames.
constexpr std::uint64_t kMaxDataBytes = (std::numeric_limits<std::uint32_t>::max() - kHeaderBytesAfterSize) / 4 * 4;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void putLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::array<unsigned char, 44> wavHeader(std::uint32_t dataBytes, std::uint32_t rate) {
  std::array<unsigned char, 44> header{};
  std::memcpy(&header[0], "RIFF", 4);
  putLittleEndian(&header[4], dataBytes + kHeaderBytesAfterSize, 4);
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

// Whether the file starts as the recordings this program writes: nothing
// else may be replaced by one.
bool isOwnRecording(const std::string& path) {
  std::array<unsigned char, 44> found{};
  File file(std::fopen(path.c_str(), "rb"));
  if (!file || std::fread(found.data(), 1, found.size(), file.get()) != found.size()) return false;
  const auto expected = wavHeader(0, 0);
  // The sizes and the rate vary; the layout does not.
  auto same = [&](std::size_t from, std::size_t to) {
    return std::equal(found.begin() + from, found.begin() + to, expected.begin() + from);
  };
  return same(0, 4) && same(8, 24) && same(32, 40);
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
    wxLogMessage("Audio recording %s cut at the 4 GiB that a WAV file can hold", wavPath);
  const std::string partPath = wavPath + ".part";
  bool written = false;
  if (std::FILE* wav = std::fopen(partPath.c_str(), "wb")) {
    auto header = wavHeader(static_cast<std::uint32_t>(dataBytes), static_cast<std::uint32_t>(sampleRate));
    written = std::fwrite(header.data(), 1, header.size(), wav) == header.size() &&
              convertSamples(capture.get(), wav, dataBytes) && std::fflush(wav) == 0 && ::fsync(::fileno(wav)) == 0;
    written = std::fclose(wav) == 0 && written;
  }
  if (written) {
    fs::rename(partPath, recordingTarget(wavPath), error);
    written = !error;
  }
  if (!written) {
    fs::remove(partPath, error);
    wxLogError(wxGetTranslation("Erreur: le Fichier d'enregistrement audio %s ne peut etre ecrit"), wavPath);
    return false;
  }
  capture.reset();
  fs::remove(capturePath, error);
  return true;
}

#pragma once
// The WAV file made from a capture of the output: the raw interleaved
// stereo float samples, as the mixer delivered them, become 16-bit PCM.

#include <cstdint>
#include <string>

// The 16-bit sample of a float one: scaled by 32768, truncated toward zero,
// clamped to the 16-bit range (full-scale peaks would wrap otherwise).
std::int16_t pcmSample(float sample);

// The size of the WAV data for a capture of `captureBytes`: two bytes for
// each four, at most what a WAV file's 32-bit sizes can hold.
std::uint64_t wavDataBytes(std::uint64_t captureBytes);

// Writes the WAV file for the capture at `capturePath`: first into a new
// file beside `wavPath`, which it replaces only once complete, and only when
// what stands there is a recording of ours (the files end with a mark of
// their own that WAV readers skip); anything else is kept and the take goes
// to the first free "name (n).wav" beside it, with a message. A capture too long for a
// WAV file's 4 GiB is cut there, with a message. False, logged, when the
// capture cannot be read or the file cannot be written; the capture and any
// older file then stay as they were. Any thread.
bool writeWavFromCapture(const std::string& capturePath, const std::string& wavPath, double sampleRate);

#pragma once
// Standard MIDI files (format 0 or 1, metrical division) imported as a new
// score: one system holding the file's notes, one event per start time and
// track whose chord holds the notes that start there, at 960 ticks per
// quarter note. Tempo and time-signature changes become tempo records, the
// key signature the system's key, texts the events' names; the copyright and
// the track names go to the score. Events stand in time order, then by
// length; equal ones as a list kept in that order while the events were
// made, each placed before its length was known, would have them.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "engine/midi/midi_msg.h"
#include "engine/records/partition.h"

// The last tick a score event can start at; later times are past its end.
constexpr std::int64_t kLastScoreTick = std::numeric_limits<int>::max();

// What a walk over a file meets, in file order. Times are score ticks, each
// delta converted on its own (so the truncations add up), and stop growing
// just past kLastScoreTick.
class SmfVisitor {
 public:
  virtual ~SmfVisitor() = default;
  virtual void header(int trackCount) = 0;
  virtual void track(int chunk) = 0;
  virtual void channelMessage(MidiMsg message, std::int64_t tick) = 0;
  virtual void metaEvent(int type, std::span<const std::uint8_t> data, std::int64_t tick) = 0;
};

// Walks the header (up to 4 stray bytes may come before it) and the track
// chunks it declares. False, with the reasons logged as errors that name
// `fileName`, when the header is missing, malformed, of format 2, timed in
// SMPTE frames or of division 0, declares no track, or a track chunk is
// missing, cut short or malformed; the visitor has then seen part of it.
bool walkStandardMidiFile(std::span<const std::uint8_t> bytes, SmfVisitor& visitor, const std::string& fileName);

// The score imported from the file at `path`, named after the file; null,
// with the reasons logged as errors, when the file cannot be read or walked
// to its end. What the import passes over (notes beyond a chord's or events
// beyond a system's capacity, note-offs without their note, ...) is logged
// once per kind, with its count, as a warning.
std::unique_ptr<TavuPartition> readStandardMidiFile(const std::string& path);

// Replaces the loaded solution's score by the file's; false, with the score
// untouched, when the file could not be imported. Runs on the GUI thread
// inside the engine lock pair.
bool importStandardMidiFile(const std::string& path);

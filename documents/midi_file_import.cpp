#include "documents/midi_file_import.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/solution.h"

namespace {

constexpr std::int64_t kScoreTicksPerQuarter = 960;
constexpr int kTracks = 16;
// Far beyond any real MIDI file; keeps a wrong pick from filling the memory.
constexpr std::uintmax_t kMaxMidiFileBytes = std::uintmax_t{64} << 20;

// The file's bytes as the walk takes them. Inside a chunk nothing is taken
// past the chunk's end, so that an event that would run on into the next
// chunk fails the walk instead of reading that chunk's bytes as its own.
class SmfReader {
 public:
  explicit SmfReader(std::span<const std::uint8_t> bytes) : bytes_(bytes), end_(bytes.size()) {}

  bool take(std::uint32_t count, std::span<const std::uint8_t>& taken) {
    if (count > end_ - at_) return false;
    taken = bytes_.subspan(at_, count);
    at_ += count;
    return true;
  }
  bool byte(int& value) {
    if (at_ == end_) return false;
    value = bytes_[at_++];
    return true;
  }
  bool bigEndian(std::uint32_t count, std::uint32_t& value) {
    std::span<const std::uint8_t> taken;
    if (!take(count, taken)) return false;
    value = 0;
    for (std::uint8_t b : taken) value = value << 8 | b;
    return true;
  }
  // Seven bits a byte, the most significant first; more than four bytes
  // would overflow the 28 bits that the format allows.
  bool variableLength(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      int b = 0;
      if (!byte(b)) return false;
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  // The tag may come after up to `slack` stray bytes.
  bool seekChunk(const char (&tag)[5], int slack) {
    for (std::size_t at = at_; at + 4 <= end_ && at <= at_ + slack; ++at)
      if (std::memcmp(bytes_.data() + at, tag, 4) == 0) {
        at_ = at + 4;
        return true;
      }
    return false;
  }
  // False when the file ends before the chunk would.
  bool enterChunk(std::uint32_t length) {
    if (length > end_ - at_) return false;
    end_ = at_ + length;
    return true;
  }
  bool inChunk() const { return at_ < end_; }
  void leaveChunk() { end_ = bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  // The end of the current chunk, else of the file.
  std::size_t end_;
};

bool walkHeader(SmfReader& in, int& trackCount, int& division) {
  std::uint32_t length = 0, format = 0, tracks = 0, timing = 0;
  if (!in.seekChunk("MThd", 4) || !in.bigEndian(4, length)) return false;
  if (length != 6) {
    wxLogError(wxGetTranslation("Length of Mthd Track Header not equal to 6"));
    return false;
  }
  if (!in.bigEndian(2, format) || !in.bigEndian(2, tracks) || !in.bigEndian(2, timing)) return false;
  if (format > 1) {
    wxLogError(wxGetTranslation("Midi file type 2 are not supported"));
    return false;
  }
  if (timing & 0x8000) {
    wxLogError(wxGetTranslation("Midi file with SMPTE time division are note supported"));
    return false;
  }
  // Every delta would divide by it.
  if (timing == 0) {
    wxLogError(wxGetTranslation("Midi file with a time division of 0 are not supported"));
    return false;
  }
  trackCount = static_cast<int>(tracks);
  division = static_cast<int>(timing);
  return trackCount > 0;
}

// System messages (0xF1-0xFE) carry none here: they are passed over.
int dataByteCount(int status) {
  switch (status >> 4) {
    case 0xC:
    case 0xD:
      return 1;
    case 0xF:
      return 0;
    default:
      return 2;
  }
}

// The chunk ends when its byte count is used up, not at the end-of-track
// event. Meta and system-exclusive events keep the running status.
bool walkTrack(SmfReader& in, int division, SmfVisitor& visitor) {
  std::uint32_t length = 0;
  if (!in.seekChunk("MTrk", 0) || !in.bigEndian(4, length) || !in.enterChunk(length)) return false;
  int runningStatus = 0;
  std::int64_t tick = 0;
  std::span<const std::uint8_t> data;
  while (in.inChunk()) {
    std::uint32_t delta = 0;
    int status = 0;
    if (!in.variableLength(delta) || !in.byte(status)) return false;
    tick = std::min(tick + delta * kScoreTicksPerQuarter / division, kLastScoreTick + 1);
    if (status == 0xF0 || status == 0xF7) {
      if (!in.variableLength(length) || !in.take(length, data)) return false;
      continue;
    }
    if (status == 0xFF) {
      int type = 0;
      if (!in.byte(type) || !in.variableLength(length) || !in.take(length, data)) return false;
      visitor.metaEvent(type, data, tick);
      continue;
    }
    std::array<int, 2> bytes{0, 0};
    int read = 0;
    if (status < 0x80) {
      if (runningStatus == 0) {
        wxLogError(wxGetTranslation("running status unexpected"));
        return false;
      }
      bytes[read++] = status;
      status = runningStatus;
    } else {
      runningStatus = status;
    }
    const int count = dataByteCount(status);
    for (; read < count; ++read)
      if (!in.byte(bytes[read])) return false;
    if (count == 0) continue;
    // A status byte in its place: the walk has lost the events' bounds.
    if (bytes[0] >= 0x80 || bytes[1] >= 0x80) {
      wxLogError(wxGetTranslation("Midi status byte 0x%02X where a data byte was expected"),
                 std::max(bytes[0], bytes[1]));
      return false;
    }
    visitor.channelMessage(makeMidiMsg(status, bytes[0], bytes[1]), tick);
  }
  in.leaveChunk();
  return true;
}

// What the import passes over and goes on; each is logged once, counted.
enum Notice {
  sequenceNumber,
  noEventForNoteOff,
  noNoteOnForNoteOff,
  chordFull,
  systemFull,
  pastScoreEnd,
  kNoticeCount,
};
// Each says what became of the music, the count its first argument and the
// limit that was reached, if any, its second.
struct NoticeText {
  const char* one;
  const char* many;
  int limit;
};
constexpr std::array<NoticeText, kNoticeCount> kNoticeTexts{{
    {"%d sequence number of a MIDI file type 2 not processed",
     "%d sequence numbers of a MIDI file type 2 not processed", 0},
    {"%d note-off with no event", "%d note-offs with no event", 0},
    {"%d note-off with no note-on event", "%d note-offs with no note-on event", 0},
    {"%d note not loaded: chord of %d notes full", "%d notes not loaded: chord of %d notes full", NoteList::kCapacity},
    {"%d event not loaded: system of %d events full", "%d events not loaded: system of %d events full",
     ScoreEventList::kCapacity},
    {"%d Midi event past the end of the score dropped", "%d Midi events past the end of the score dropped", 0},
}};

// The most characters a text that the import fills holds: a meta event's
// data takes at most this many, and so does a field joined from several.
constexpr std::size_t kTextLimit = 1024;

// Adds the meta event's text (its bytes up to the first zero byte) to
// `target`, after `separator` when it holds one already, between `open` and
// `close`; cut at kTextLimit. The texts stay in ISO 8859-1, one byte a
// character, until utf8FromLatin1 makes them the score's.
void joinText(std::string& target, std::span<const std::uint8_t> data, std::string_view separator, char open = 0,
              char close = 0) {
  if (target.size() >= kTextLimit) return;
  if (!target.empty()) target += separator;
  if (open) target += open;
  const std::span<const std::uint8_t> text = data.first(std::min(data.size(), kTextLimit));
  target.append(text.begin(), std::find(text.begin(), text.end(), 0));
  if (close) target += close;
  if (target.size() > kTextLimit) target.resize(kTextLimit);
}

std::string utf8FromLatin1(const std::string& latin1) {
  std::string text;
  for (char c : latin1) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | b >> 6);
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

// Fills the imported system. The events are kept in flat records while the
// file is walked and become score events only at the end, sorted: inserting
// each in the list in its place as it is made, and searching the list for
// each note-off's note, would make an import quadratic in the file's
// events; and a note that moves to an event of its own is relinked, not
// allocated again.
class ScoreBuilder final : public SmfVisitor {
 public:
  ScoreBuilder(TavuPartition& score, SystemRecord& target) : score_(score), target_(target) {}

  void header(int trackCount) override {
    for (int t = 0; t < std::min(trackCount, kTracks); ++t) score_.voice[t] = 0;
    score_.playmode[0] = 1;
  }

  // The score has 16 tracks: the chunks past the 16th share the last, and
  // its name.
  void track(int chunk) override {
    const int track = std::min(chunk, kTracks - 1);
    // A note-off ends only a note of its own track: the holders of the
    // track before are done with, their room kept for the next.
    if (track != track_)
      for (Ids& held : holders_) held.clear();
    track_ = track;
  }

  void channelMessage(MidiMsg message, std::int64_t tick) override {
    switch (midiMsgKind(message)) {
      case kindNoteOn:
        noNoteYet_ = false;
        openNote(tick, midiMsgData1(message), midiMsgChannel(message), midiMsgData2(message));
        break;
      case kindNoteOff:
        closeNote(tick, midiMsgData1(message), midiMsgChannel(message));
        break;
      default:
        break;
    }
  }

  void metaEvent(int type, std::span<const std::uint8_t> data, std::int64_t tick) override {
    switch (type) {
      case 0x00:
        notice(sequenceNumber);
        break;
      case 0x01:
      case 0x05:
        if (std::string* name = nameAt(tick)) joinText(*name, data, " / ");
        break;
      case 0x02:
        joinText(copyright_, data, " / ");
        break;
      case 0x03:
      case 0x04:
        joinText(trackNames_[track_], data, " / ");
        break;
      case 0x06:
        if (std::string* name = nameAt(tick)) joinText(*name, data, " ", '(', ')');
        break;
      case 0x51:
        setTempo(data, tick);
        break;
      case 0x58:
        setTimeSignature(data, tick);
        break;
      case 0x59:
        if (data.size() >= 2) {
          target_.key = static_cast<std::int8_t>(data[0]);
          target_.mode = data[1] != 0 ? 1 : 0;
        }
        break;
      default:
        break;
    }
  }

  // Makes the events into the system in time order; equal events keep the
  // order their start's events had before the lengths came. Sorted start by
  // start: a start's events are few.
  void finish() {
    struct Key {
      int length, rank, id;
      bool operator<(const Key& other) const { return std::tie(length, rank) < std::tie(other.length, other.rank); }
    };
    std::sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) { return a.start < b.start; });
    std::vector<int> order;
    order.reserve(made_.size());
    std::vector<Key> keys;
    for (const Group& group : groups_) {
      keys.clear();
      for (int id = group.first; id >= 0; id = made_[id].next)
        keys.push_back({made_[id].length, static_cast<int>(keys.size()), id});
      std::sort(keys.begin(), keys.end());
      for (const Key& key : keys) order.push_back(key.id);
    }
    // All made before the list takes any: its room, allocated after them,
    // then keeps the freed events from the heap's top until the list itself
    // goes, instead of the heap being trimmed every few hundred of them.
    std::vector<std::unique_ptr<ScoreEvent>> events;
    events.reserve(order.size());
    for (int id : order)
      events.push_back(scoreEvent(made_[id], target_.events.count() + static_cast<int>(events.size())));
    for (std::unique_ptr<ScoreEvent>& event : events) target_.events.insertAt(std::move(event), target_.events.count());
    made_.clear();
    score_.copyright = utf8FromLatin1(copyright_);
    for (int t = 0; t < kTracks; ++t) score_.trackNames[t] = utf8FromLatin1(trackNames_[t]);
    showNoteTracks();
  }

  // A file's first track often holds only its tempo and texts: every track
  // with notes is drawn, on the upper staff or, when its notes lie below
  // middle C on average, on the lower one.
  void showNoteTracks() {
    for (int t = 0; t < kTracks; ++t)
      if (noteCount_[t] > 0) score_.display[t] = pitchSum_[t] >= std::int64_t{60} * noteCount_[t] ? 0 : 3;
  }

  void logNotices() const {
    for (int n = 0; n < kNoticeCount; ++n) {
      const int count = notices_[n];
      if (count == 0) continue;
      const NoticeText& text = kNoticeTexts[n];
      const wxString format = wxGetTranslation(text.one, text.many, static_cast<unsigned>(count));
      if (text.limit > 0)
        wxLogWarning(format, count, text.limit);
      else
        wxLogWarning(format, count);
    }
  }

 private:
  // Events are numbered in the order they are made.
  using Ids = std::vector<int>;

  // An event as the import keeps it until the end. Its notes are a list
  // linked through notes_; its name and tempo, once it has them, stand in
  // names_ and tempos_; it is linked to the other events of its start in
  // the order they were placed in.
  struct Made {
    int start, length, track;
    int group = -1, prev = -1, next = -1;
    int firstNote = -1, lastNote = -1, noteCount = 0;
    int name = -1, tempo = -1;
  };
  struct Note {
    PitchCode pitch;
    int channel, velocity;
    int next = -1;
  };
  // The events of one start.
  struct Group {
    int start, first, last;
  };

  void notice(Notice n) { ++notices_[n]; }
  int startOf(int id) const { return made_[id].start; }
  Ids& holders(PitchCode pitch, int channel) { return holders_[channel * 128 + pitch]; }

  std::unique_ptr<ScoreEvent> scoreEvent(Made& made, int index) const {
    std::unique_ptr<ScoreEvent> event = cloneScoreEvent(nullptr, made.start, made.length);
    event->params.track.own = made.track;
    if (made.name >= 0) event->name = utf8FromLatin1(names_[made.name]);
    if (made.tempo >= 0) event->chord.tuning.tempo = tempos_[made.tempo];
    for (int n = made.firstNote; n >= 0; n = notes_[n].next) {
      NoteRecord* note = event->chord.listenote.insert(nullptr, -1);
      note->pitch = notes_[n].pitch;
      note->params.chan.own = notes_[n].channel;
      note->params.vol.own = notes_[n].velocity;
    }
    event->nrEvenement = index;
    return event;
  }

  // A new event of the current track, made at a tick (`source` -1) or split
  // off `source`; -1 when the system is full.
  int newEvent(int start, int duration, int source) {
    if (made_.size() == static_cast<std::size_t>(ScoreEventList::kCapacity)) {
      notice(systemFull);
      return -1;
    }
    const int id = static_cast<int>(made_.size());
    made_.push_back({start, duration, track_});
    place(id, source);
    return id;
  }

  // Places a new event among those of its start where a list kept in order
  // as the events are made, by start then length, would put it; the lengths
  // set later move nothing. One made at a tick, of length 0, goes back past
  // those that have a length. One split off `source` goes right after it,
  // then back past longer events or else on past shorter ones.
  void place(int id, int source) {
    const int length = made_[id].length;
    auto longer = [&](int at) { return at >= 0 && made_[at].length > length; };
    int before = source;
    if (source < 0) {
      int& group = groupAt(made_[id].start);
      const bool first = group < 0;
      if (first) {
        group = static_cast<int>(groups_.size());
        groups_.push_back({made_[id].start, id, id});
      }
      made_[id].group = group;
      if (first) return;
      before = groups_[group].last;
    } else {
      made_[id].group = made_[source].group;
    }
    if (source < 0 || length < made_[source].length)
      while (longer(before)) before = made_[before].prev;
    else
      while (made_[before].next >= 0 && made_[made_[before].next].length < length) before = made_[before].next;
    linkAfter(before, id);
  }

  // Links `id` into its start's events after `before`, first when -1.
  void linkAfter(int before, int id) {
    Made& made = made_[id];
    Group& group = groups_[made.group];
    int& next = before < 0 ? group.first : made_[before].next;
    made.prev = before;
    made.next = next;
    (made.next < 0 ? group.last : made_[made.next].prev) = id;
    next = id;
  }

  // The group of the events that start at `start`, -1 when there is none
  // yet: open addressing on the start's Fibonacci hash.
  int& groupAt(int start) {
    const std::uint64_t hash = static_cast<std::uint64_t>(static_cast<std::uint32_t>(start)) * 0x9E3779B97F4A7C15u;
    for (std::size_t at = hash >> (64 - kStartTableBits);; at = (at + 1) % groupTable_.size()) {
      int& group = groupTable_[at];
      if (group < 0 || groups_[group].start == start) return group;
    }
  }

  // The first of `ids`, kept by start, that starts at `tick` or later. A
  // chunk's ticks only grow: the last few are tried first.
  Ids::iterator firstStartingFrom(Ids& ids, std::int64_t tick) const {
    auto at = ids.end();
    for (int tries = 0; tries < 4 && at != ids.begin(); ++tries, --at)
      if (startOf(*(at - 1)) < tick) return at;
    return std::partition_point(ids.begin(), at, [&](int id) { return startOf(id) < tick; });
  }

  // The current track's event made at `tick`, made when missing; -1 past the
  // score's end or when the system is full.
  int madeAt(std::int64_t tick) {
    if (tick > kLastScoreTick) {
      notice(pastScoreEnd);
      return -1;
    }
    Ids& made = tracks_[track_];
    auto at = firstStartingFrom(made, tick);
    if (at != made.end() && startOf(*at) == tick) return *at;
    const int id = newEvent(static_cast<int>(tick), 0, -1);
    if (id >= 0) made.insert(at, id);
    return id;
  }
  // The name of the event at `tick`, null when there is no such event.
  std::string* nameAt(std::int64_t tick) {
    const int id = madeAt(tick);
    if (id < 0) return nullptr;
    return &sideEntry(made_[id].name, names_);
  }
  // The entry of `entries` that `index` refers to, added when -1.
  template <typename T>
  static T& sideEntry(int& index, std::vector<T>& entries) {
    if (index < 0) {
      index = static_cast<int>(entries.size());
      entries.emplace_back();
    }
    return entries[index];
  }

  bool addNote(int id, PitchCode pitch, int channel, int velocity) {
    Made& made = made_[id];
    if (made.noteCount == NoteList::kCapacity) {
      notice(chordFull);
      return false;
    }
    const int n = static_cast<int>(notes_.size());
    notes_.push_back({pitch, channel, velocity});
    (made.lastNote < 0 ? made.firstNote : notes_[made.lastNote].next) = n;
    made.lastNote = n;
    ++made.noteCount;
    return true;
  }

  // The event's first note of that pitch and channel, -1 none; `previous`
  // the note before it, -1 when it is the first.
  int firstNoteOf(int id, PitchCode pitch, int channel, int& previous) const {
    previous = -1;
    for (int n = made_[id].firstNote; n >= 0; previous = n, n = notes_[n].next)
      if (notes_[n].pitch == pitch && notes_[n].channel == channel) return n;
    return -1;
  }

  void removeNote(int id, int note, int previous) {
    Made& made = made_[id];
    const int next = notes_[note].next;
    (previous < 0 ? made.firstNote : notes_[previous].next) = next;
    if (next < 0) made.lastNote = previous;
    --made.noteCount;
  }

  void openNote(std::int64_t tick, PitchCode pitch, int channel, int velocity) {
    const int id = madeAt(tick);
    if (id < 0 || !addNote(id, pitch, channel, velocity)) return;
    pitchSum_[track_] += pitch;
    ++noteCount_[track_];
    // Made at its tick, it comes before the events split off it.
    Ids& held = holders(pitch, channel);
    auto at = firstStartingFrom(held, tick);
    if (at == held.end() || *at != id) held.insert(at, id);
  }

  // Ends the note of that pitch and channel in the latest event of the
  // current track begun at or before `tick` that holds one (an ended note
  // stays there and can be ended again). Its event takes the first length
  // that ends one of its notes; a note that ends at another time moves to an
  // event of its own at the same start.
  void closeNote(std::int64_t tick, PitchCode pitch, int channel) {
    if (made_.empty()) return notice(noEventForNoteOff);
    if (tick > kLastScoreTick) return notice(pastScoreEnd);
    Ids& held = holders(pitch, channel);
    auto at = firstStartingFrom(held, tick + 1);
    if (at == held.begin()) return notice(noNoteOnForNoteOff);
    const int found = *--at;
    int previous = -1;
    const int note = firstNoteOf(found, pitch, channel, previous);
    const int start = startOf(found);
    const int length = static_cast<int>(tick) - start;
    if (made_[found].length == 0) made_[found].length = length;
    if (length == made_[found].length) return;
    const int own = newEvent(start, length, found);
    if (own < 0) return;
    addNote(own, pitch, channel, notes_[note].velocity);
    removeNote(found, note, previous);
    // The split stands right after the event it left, or in its place.
    if (firstNoteOf(found, pitch, channel, previous) >= 0)
      held.insert(at + 1, own);
    else
      *at = own;
  }

  // Before the first note the system's tempo, afterwards that of the chord
  // at the tick, or the system's when the system is full. None past the
  // score's end: the change would otherwise replace the starting tempo.
  TempoRecord* tempoAt(std::int64_t tick) {
    if (noNoteYet_) return &target_.tuning.tempo;
    if (tick > kLastScoreTick) {
      notice(pastScoreEnd);
      return nullptr;
    }
    const int id = madeAt(tick);
    return id < 0 ? &target_.tuning.tempo : &sideEntry(made_[id].tempo, tempos_);
  }

  void setTempo(std::span<const std::uint8_t> data, std::int64_t tick) {
    if (data.size() < 3) return;
    const int microseconds = data[0] << 16 | data[1] << 8 | data[2];
    TempoRecord* tempo = microseconds > 0 ? tempoAt(tick) : nullptr;
    if (!tempo) return;
    tempo->actif = 1;
    tempo->microsecperquarter = microseconds;
    tempo->min = tempo->max = -1;
  }

  // Denominators up to 64; a numerator must count something.
  void setTimeSignature(std::span<const std::uint8_t> data, std::int64_t tick) {
    if (data.size() < 2) return;
    const int numerator = static_cast<std::int8_t>(data[0]);
    TempoRecord* tempo = numerator > 0 && data[1] <= 6 ? tempoAt(tick) : nullptr;
    if (!tempo) return;
    tempo->actif = 1;
    tempo->denominateur = 1 << data[1];
    tempo->numerateur[0] = numerator;
    tempo->numerateur[1] = tempo->numerateur[2] = 0;
    analyseMeasure(*tempo);
  }

  TavuPartition& score_;
  SystemRecord& target_;
  int track_ = 0;
  std::array<std::int64_t, kTracks> pitchSum_{};
  std::array<int, kTracks> noteCount_{};
  bool noNoteYet_ = true;
  std::vector<Made> made_;
  std::vector<Note> notes_;
  // The texts, in ISO 8859-1 until the end.
  std::vector<std::string> names_;
  std::string copyright_;
  std::array<std::string, kTracks> trackNames_;
  std::vector<TempoRecord> tempos_;
  std::vector<Group> groups_;
  // Twice the system's capacity, so that a probe ends soon.
  static constexpr int kStartTableBits = 14;
  static_assert(1 << kStartTableBits >= 2 * ScoreEventList::kCapacity);
  std::vector<int> groupTable_ = std::vector<int>(std::size_t{1} << kStartTableBits, -1);
  // Per track, the events made at a tick, by start.
  std::array<Ids, kTracks> tracks_;
  // Per channel and pitch, the current track's events that hold such a
  // note, in the track's order: by start, each split right after the event
  // it left.
  std::vector<Ids> holders_ = std::vector<Ids>(16 * 128);
  std::array<int, kNoticeCount> notices_{};
};

bool readFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxMidiFileBytes) return false;
  std::ifstream file(path, std::ios::binary);
  bytes.resize(size);
  return static_cast<bool>(file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)));
}

}  // namespace

bool walkStandardMidiFile(std::span<const std::uint8_t> bytes, SmfVisitor& visitor, const std::string& fileName) {
  SmfReader in(bytes);
  int trackCount = 0, division = 0;
  if (!walkHeader(in, trackCount, division)) {
    wxLogError(wxGetTranslation("Erreur: Aucune piste dans le Fichier Midi %s"), fileName);
    return false;
  }
  visitor.header(trackCount);
  for (int chunk = 0; chunk < trackCount; ++chunk) {
    visitor.track(chunk);
    if (!walkTrack(in, division, visitor)) {
      wxLogError(wxGetTranslation("Midi file %s: track %d is missing, cut short or damaged"), fileName, chunk + 1);
      return false;
    }
  }
  return true;
}

std::unique_ptr<TavuPartition> readStandardMidiFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!readFileBytes(path, bytes)) {
    wxLogError(wxGetTranslation("Erreur: le Fichier Midi %s ne peut etre ouvert"), path);
    return nullptr;
  }
  std::unique_ptr<TavuPartition> score = clonePartition(nullptr);
  SystemRecord* target = insertSystemRecord(score->systems, score->order, nullptr, -1);
  ScoreBuilder builder(*score, *target);
  if (!walkStandardMidiFile(bytes, builder, path)) return nullptr;
  builder.finish();
  builder.logNotices();
  target->imported = 1;
  target->name = wxGetTranslation("Import Midi").utf8_string();
  score->name = std::filesystem::path(path).stem().string();
  score->order.system[0] = 0;
  score->order.system[1] = 1;
  score->order.count = 2;
  return score;
}

bool importStandardMidiFile(const std::string& path) {
  std::unique_ptr<TavuPartition> score = readStandardMidiFile(path);
  if (!currentSolution || !score) return false;
  currentSolution->score = std::move(score);
  return true;
}

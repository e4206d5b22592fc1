#pragma once
// A whole instrument played the way a hostile source and an impatient
// performer would: two keyboards, five MIDI-out ports with latencies and
// the synthesiser port, a translator whose styles, cells, sequences
// (sharing cursors) and mappings hold, delay and time their notes, tunings
// that change channel extensions and port restrictions, a score of two
// voices whose groups overlap, tie to their keys or outlast them on a
// channel extended over three, humanised direct play and the thru echo. Tests drive it with gestures or raw bytes and
// then check that nothing is left sounding.

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/interpreter/chord_playing.h"
#include "engine/interpreter/pending_notes.h"
#include "engine/interpreter/selectors.h"
#include "engine/midi/channel_extensions.h"
#include "engine/score/score_compiler.h"
#include "engine/score/score_play.h"
#include "tests/support/midi_input_fixture.h"

class PerformanceRig : public MidiInputTest {
 protected:
  static constexpr int kKeyboards = 2;
  // Trigger keys of the documents below, then plain keys that direct play
  // sounds.
  static constexpr int kAllNoteOffKey = 20;
  static constexpr int kTriggerKeys[] = {30, 31, 40, 41, 45, 46, 36, 37, 80, 85, 90, 95};
  static constexpr int kProgrammeTrigger = 3;  // programme change 3 steps a sequence
  // The score's voice selecteurs and its nine moves.
  static constexpr int kVoiceKeys[] = {100, 101, 102, 103};
  static constexpr int kFirstMoveKey = 110;
  static constexpr int kScoreChannel = 2;

  PerformanceRig() { secondKeyboard = loopback->addDevice(platform::midi::Direction::input, "Second keyboard"); }

  // Seeds everything random, opens the ports and builds the documents.
  void setUp(unsigned seed) {
    random.seed(seed);
    std::srand(seed);
    EXPECT_TRUE(openMidiInPort(1, secondKeyboard, 0, false, 0));
    for (int port = 1; port < kMidiOutDevices; ++port) EXPECT_TRUE(openMidiOutPort(port, port, pick(0, 40)));
    makeAudioPortsAvailable({kSynthPort});
    legatoDelay = pick(0, 10);
    doubleNoteOff = pick(0, 1) == 1;
    buildDocuments();
    settle();
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  void deliver(int keyboardIndex, const std::vector<std::uint8_t>& bytes) {
    loopback->injectNow(keyboardIndex == 0 ? keyboard : secondKeyboard, bytes);
    runEngine();
  }
  void advance(std::uint32_t ms) {
    step(ms);
    drainGuiMessages();  // the window's part
  }

  // Replaces the user and translator documents by copies, as a load does.
  void replaceDocuments() {
    lockEngine();
    currentSolution->translator = cloneTranslateur(currentSolution->translator.get());
    currentSolution->user = cloneUtilisateur(currentSolution->user.get());
    unlockEngine(false, true);
    drainGuiMessages();
  }

  // Releases every key and pedal of both keyboards on every channel, then
  // lets every delayed message go out.
  void releaseEverything() {
    auto release = [&](int k, int status, int data1) {
      loopback->injectNow(k == 0 ? keyboard : secondKeyboard,
                          {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1), 0});
    };
    for (int k = 0; k < kKeyboards; ++k) {
      for (int channel = 0; channel < 16; ++channel) {
        for (int pitch = 0; pitch < 128; ++pitch) release(k, 0x80 | channel, pitch);
        for (int pedal = 64; pedal < 70; ++pedal) release(k, 0xB0 | channel, pedal);
        runEngine();
      }
    }
    runOut();
  }

  // Stops what chords hold the way the engine does: the current style with
  // its cells, then every sequence and mapping of the styles and of the user
  // document. A chord that these leave sounding is one the engine lost.
  void stopWhatChordsHold() {
    TavuTranslateur& t = *currentSolution->translator;
    stopStyle(t.currentStyle);
    auto stopLists = [](SequenceList& sequences, MappingList& mappings) {
      for (SequenceRecord* sequence : sequences) stopSequence(sequences, *sequence);
      for (MappingRecord* mapping : mappings) stopMapping(*mapping);
    };
    for (StyleRecord* style : t.listestyle) stopLists(style->listesequence, style->listemapping);
    stopLists(user().listesequence, user().listemapping);
    runOut();
  }

  // What the score's positions hold, released as when its voices move on.
  void releaseWhatTheScoreHolds() {
    lockEngineMutex();
    releaseAllScoreNotes();
    unlockEngineMutex();
    runOut();
  }

  // The player's All Notes Off: controller 123 from a keyboard.
  void playerAllNotesOff() {
    deliver(0, {0xB0, 123, 0});
    runOut();
  }

  void runOut() {
    for (int i = 0; i < 40; ++i) advance(100);
  }

  std::vector<std::string> malformed() const { return malformedMessages(portMessages()); }

  // The note-ons that go out while the clock runs on to its wrap, far past
  // any delay a note may ask for: none may start long after the last
  // gesture and the run-out that followed it.
  std::vector<std::string> noteOnsLongAfter() {
    const std::size_t devicesBefore = loopback->sent().size(), audioBefore = audioPorts().size();
    for (int i = 0; i < 64; ++i) advance(1u << 25);
    std::vector<std::string> started;
    auto keep = [&](int port, MidiMsg msg) {
      if (isNoteOnMsg(msg))
        started.push_back("port " + std::to_string(port) + " pitch " + std::to_string(midiMsgData1(msg)));
    };
    const auto devices = loopback->sent();
    for (std::size_t i = devicesBefore; i < devices.size(); ++i)
      keep(devices[i].device, platform::midi::packShortMessage(devices[i].bytes.data(), devices[i].bytes.size()));
    for (std::size_t i = audioBefore; i < audioPorts().size(); ++i) keep(audioPorts()[i].first, audioPorts()[i].second);
    return started;
  }

  std::mt19937 random;
  int secondKeyboard = 0;

 private:
  ChordRecord chordOf(std::initializer_list<int> pitches, int channel) {
    ChordRecord chord;
    for (int pitch : pitches) {
      NoteRecord* note = chord.listenote.insert(nullptr, -1);
      note->pitch = pitch;
      note->params.chan.effective = channel;
      // Notes that last as long as their key, a length, or until their
      // chord stops; some start late, some are humanised.
      note->end = std::array{0, 0, 480, -1}[pick(0, 3)];
      if (chance(40)) note->start = pick(1, 1920);
      note->params.randomdelay.effective = chance(30) ? pick(1, 400) : 0;
      note->params.randomvol.effective = pick(0, 30);
    }
    return chord;
  }

  template <typename Record>
  Record* addSteps(auto& list, int triggerPitch, int channel) {
    Record* record = list.insert(nullptr, -1);
    record->selecteur.note.pitch = triggerPitch;
    for (int i = 0; i < 3; ++i) {
      ChordRecord chord = chordOf({pick(24, 108), pick(24, 108)}, channel);
      record->listechord.insert(&chord, -1);
    }
    return record;
  }

  void restrictPorts(Tuning& tuning, int channel) {
    ProgrammeRecord* programme = tuning.listechantuning.programme.insert(nullptr, -1);
    programme->chan = channel;
    programme->extension = pick(0, 3);
    programme->prog = pick(0, 127);
    for (int& restriction : programme->portrestriction) restriction = pick(-1, 1);
    programme->portrestriction[pick(0, kMidiOutDevices - 1)] = 0;  // some port still plays
  }

  // Two systems of events on tracks 0 and 1 (voices 0 and 1): some start
  // together, some overlap, some notes start late.
  void buildScore() {
    TavuPartition& score = *currentSolution->score;
    score.voice[1] = 1;
    for (int s = 0; s < 2; ++s) {
      insertSystemRecord(score.systems, score.order, nullptr, -1);
      SystemRecord& system = *score.systems.at(s);
      for (int e = 0, start = 0; e < 16; ++e, start += std::array{0, 240, 480, 960}[pick(0, 3)]) {
        ScoreEvent* event = insertScoreEvent(system.events, nullptr, -1, start, std::array{240, 480, 960}[pick(0, 2)]);
        int track = pick(0, 1);
        event->params.track = {track, track};
        event->params.chan = {kScoreChannel, kScoreChannel};
        for (int n = pick(1, 3); n > 0; --n) {
          NoteRecord* note = event->chord.listenote.insert(nullptr, -1);
          note->pitch = pick(36, 96);
          if (chance(30)) note->start = pick(1, 960);
        }
      }
    }
    score.order.count = score.systems.count();
    for (int i = 0; i < score.order.count; ++i) score.order.system[i] = i;
    for (int v = 0; v < 4; ++v) user().voice[v].note.pitch = kVoiceKeys[v];
    for (int m = 0; m < 9; ++m) user().move[m].note.pitch = kFirstMoveKey + m;
    user().switchMode = static_cast<std::uint8_t>(pick(0, 1));
    user().mindelay = pick(0, 127);
    user().offselecteur = static_cast<std::uint8_t>(pick(0, 1));
    user().noteononly = static_cast<std::uint8_t>(pick(0, 1));
    setChannelExtension(kScoreChannel, 2);
    lockEngine();
    UsedChannels used{};
    compileScore(used);
    chainScoreVoices();
    unlockEngine(false, false);
  }

  void buildDocuments() {
    hardware().thru.fill(2);
    user().zeroalea = 0;
    user().params.randomdelay.effective = pick(0, 300);
    user().params.randomvol.effective = pick(0, 40);
    user().allnoteoff.note.pitch = kAllNoteOffKey;
    TavuTranslateur& t = *currentSolution->translator;
    for (int s = 0; s < 2; ++s) {
      StyleRecord* style = t.listestyle.insert(nullptr, -1);
      style->selecteur.note.pitch = 30 + s;
      style->defaut = s == 0;
      style->raz = pick(0, 1);
      restrictPorts(style->tuning, s);
      addSteps<SequenceRecord>(style->listesequence, 36 + s * 10, s);
      for (int c = 0; c < 3; ++c) {
        CellRecord* cell = style->listecellule.insert(nullptr, -1);
        cell->selecteur.note.pitch = 40 + c % 2;
        cell->defaut = c == 0;
        cell->raz = pick(0, 1);
        cell->chord = chordOf({50 + c, 57 + c}, c % 2);
        restrictPorts(cell->tuning, c % 2);
        // Two sequences sharing one cursor.
        addSteps<SequenceRecord>(cell->listesequence, 45, c % 3);
        addSteps<SequenceRecord>(cell->listesequence, 46, 1)->global = 0;
      }
    }
    addSteps<SequenceRecord>(user().listesequence, 36, 0)->defaut = 1;
    addSteps<SequenceRecord>(user().listesequence, 37, 2)->global = 0;
    addSteps<SequenceRecord>(user().listesequence, kProgramPitchBase + kProgrammeTrigger, 1);
    MappingRecord* mapping = user().listemapping.insert(nullptr, -1);
    for (int pitch = 70; pitch < 76; ++pitch) {
      ChordRecord chord = chordOf({pitch, pitch + 4}, 0);
      mapping->listechord.insert(&chord, -1);
    }
    ChordRecord range;
    range.listenote.insert(nullptr, -1)->pitch = 80;
    range.listenote.insert(nullptr, -1)->pitch = 95;
    range.modeselecteur = 1;
    mapping->selecteur.listechord.insert(&range, -1);
    buildScore();
    replaceDocuments();  // the reset enters the default style and sequence
  }
};

// Background files through the offline output: an audio file, a module at
// the tempo of the engine, and a MIDI file played on its own synthesiser
// and forwarded to the MIDI-out devices; each read off the engine's thread.

#include "engine/audio/background_playback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/channel_messages.h"
#include "platform/sound/module_source.h"
#include "tests/engine/audio/synth_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/tiny_midi_file.h"
#include "tests/support/tone_measure.h"

namespace {
namespace sound = platform::sound;

const std::string kModule = "/usr/share/games/tecnoballz/musics/area1-game.mod";

class BackgroundPlayback : public SynthPortTest {
 protected:
  BackgroundPlayback() {
    openPorts({0});
    writeSineFile(sine, 22050, {440}, 1.0);
    synthPortMessages().clear();
    // What reaches the synthesiser's port, on the way to it.
    engineSteps().sendToAudioPort = [](MidiMsg msg, int port) {
      std::lock_guard lock(synthPortMutex());
      synthPortMessages().push_back(msg);
      return ::sendToAudioPort(msg, port);
    };
  }
  ~BackgroundPlayback() override {
    stopBackgroundPlaybackThreads();
    backgroundFileOpeners() = BackgroundFileOpeners{};
  }

  static std::mutex& synthPortMutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<MidiMsg>& synthPortMessages() {
    static std::vector<MidiMsg> messages;
    return messages;
  }
  static bool synthPortGotNotes() {
    std::lock_guard lock(synthPortMutex());
    for (MidiMsg msg : synthPortMessages())
      if (isNoteMsg(msg)) return true;
    return false;
  }

  // Renders `seconds` of output, then waits a few seconds at most for the
  // forwarding thread to send what `done` looks for.
  template <typename Done>
  void renderUntil(double seconds, Done done) {
    for (int block = 0; block < static_cast<int>(seconds * 100); ++block) pull(0.01);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::vector<MidiMsg> forwardedToPort0(std::size_t count, double seconds) {
    renderUntil(seconds, [&] { return sentTo(0).size() >= count; });
    return sentTo(0);
  }
  std::vector<MidiMsg> noteOnsOnPort0() const {
    std::vector<MidiMsg> notes;
    for (MidiMsg msg : sentTo(0))
      if (isNoteOnMsg(msg)) notes.push_back(msg);
    return notes;
  }

  // The files are opened through wrappers that note the thread of each
  // opening.
  void watchOpenings() {
    {
      std::lock_guard lock(openingsMutex);
      openings.clear();
    }
    backgroundFileOpeners() = {watched<&sound::AudioFileSource::open>, watched<&sound::ModuleSource::open>,
                               watched<&sound::MidiFilePlayer::open>};
  }
  // The threads of the openings so far, once there are `count` of them or
  // after a few seconds.
  static std::vector<std::thread::id> openingsOnceThere(std::size_t count) {
    std::unique_lock lock(openingsMutex);
    opened.wait_for(lock, std::chrono::seconds(10), [&] { return openings.size() >= count; });
    return openings;
  }

  std::string sine = folder.file("sine.wav");
  std::string midiFile = folder.file("file.mid");

 private:
  template <auto open, typename... Args>
  static decltype(open(std::declval<Args>()...)) watched(Args... args) {
    auto made = open(args...);
    {
      std::lock_guard lock(openingsMutex);
      openings.push_back(std::this_thread::get_id());
    }
    opened.notify_all();
    return made;
  }
  static inline std::mutex openingsMutex;
  static inline std::condition_variable opened;
  static inline std::vector<std::thread::id> openings;
};

TEST_F(BackgroundPlayback, AnAudioFilePlaysResampledUntilAllNotesOff) {
  ASSERT_TRUE(open());
  // With the flag of an all-notes-off already set, as if nothing had
  // sounded since: the next one must still stop the file.
  allNotesOff();
  ASSERT_TRUE(playAudioFile(sine, 127));
  waitForBackgroundStarts();
  std::vector<float> on = pull(0.15);
  EXPECT_NEAR(zeroCrossingHertz(on, 2, 0, 480, 7200, kRate), 440, 5);
  EXPECT_GT(rms(on, 2, 480, 7200), 0.1);
  allNotesOff();
  pull(0.01);
  std::vector<float> off = pull(0.1);
  EXPECT_EQ(rms(off, 2, 0, 4800), 0);
}

TEST_F(BackgroundPlayback, AModulePlaysAtTheTempoInQuarterNotes) {
  struct Case {
    int tempoMs;
    double beatsPerMinute;  // 0: the module's own
  };
  for (Case c : {Case{500, 120}, Case{-1, 0}}) {
    SCOPED_TRACE(c.tempoMs);
    ASSERT_TRUE(open());
    ASSERT_TRUE(playModuleFile(kModule, 64, c.tempoMs));
    waitForBackgroundStarts();
    std::vector<float> played = pull(2.0);
    platform::Problem error;
    auto reference = platform::sound::ModuleSource::open(kModule, kRate, error);
    ASSERT_TRUE(reference) << error;
    if (c.beatsPerMinute > 0) {
      ASSERT_TRUE(reference->setTempo(c.beatsPerMinute, error)) << error;
    }
    std::vector<float> expected(played.size());
    for (std::size_t at = 0; at < expected.size(); at += 128) reference->render(&expected[at], 64);
    double worst = 0;
    for (std::size_t i = 0; i < played.size(); ++i)
      worst = std::max(worst, std::abs(double{played[i]} - 0.5 * expected[i]));
    EXPECT_LT(worst, 1e-5);
    EXPECT_GT(rms(played, 2, 0, static_cast<int>(played.size() / 2)), 0.01);
    closeAllPorts();
  }
}

// With no output or no synthesiser a start is refused at once; a file
// that turns out unplayable once read is reported then, and nothing plays.
TEST_F(BackgroundPlayback, FilesThatCannotPlayAreRefusedWithTheirMessage) {
  LogCapture log;
  EXPECT_FALSE(playMidiFileThroughSynth(midiFile, 100, true, -1, 0)) << "the port is closed";
  EXPECT_EQ(log.count(wxLOG_Message, "n'est pas actif"), 1);
  EXPECT_FALSE(playAudioFile(sine, 100)) << "no output";
  EXPECT_EQ(log.count(wxLOG_Message, "PlayBassStream : " + sine + " ne peut etre charge (err no audio output)"), 1);
  EXPECT_FALSE(playModuleFile(kModule, 100, -1)) << "no output";
  EXPECT_EQ(log.count(wxLOG_Message, "PlayBassMod : " + kModule + " ne peut etre charge (err no audio output)"), 1);
  ASSERT_TRUE(open());
  EXPECT_TRUE(playAudioFile(folder.file("missing.wav"), 100));
  EXPECT_TRUE(playModuleFile(sine, 100, -1));
  EXPECT_TRUE(playMidiFileThroughSynth(sine, 100, true, -1, 0));
  waitForBackgroundStarts();
  EXPECT_EQ(log.count(wxLOG_Message, "PlayBassStream : " + folder.file("missing.wav") + " ne peut etre charge"), 1);
  EXPECT_EQ(log.count(wxLOG_Message, "PlayBassMod : " + sine + " ne peut etre charge"), 1);
  EXPECT_EQ(log.count(wxLOG_Message, "PlayBassMidi ne peut etre charge"), 1);
  std::vector<float> out = pull(0.1);
  EXPECT_EQ(rms(out, 2, 0, 4800), 0);
}

// The mixer has room for 64 sources: streams kept after their stop or
// replacement would fill it.
TEST_F(BackgroundPlayback, StoppedReplacedAndFailedStreamsAreFreed) {
  LogCapture log;
  ASSERT_TRUE(open());
  for (int round = 0; round < 100; ++round) {
    ASSERT_TRUE(playAudioFile(sine, 100)) << round;
    waitForBackgroundStarts();
    if (round % 3 == 0) allNotesOff();
    if (round % 5 == 0) {
      ASSERT_TRUE(playAudioFile(midiFile, 100));
      waitForBackgroundStarts();
    }
    ASSERT_TRUE(playModuleFile(kModule, 100, -1)) << round;
    waitForBackgroundStarts();
    if (round % 10 == 0) pull(0.01);
  }
  EXPECT_EQ(log.count(wxLOG_Message, "PlayBassStream : " + midiFile + " ne peut etre charge"), 20);
  EXPECT_EQ(log.count(wxLOG_Error, "ne peut pas etre mixe"), 0);
}

// A file note 126 at +3 and note 0 at 0 reach the edges of the keyboard,
// and its velocity-0 note-on is a release.
TEST_F(BackgroundPlayback, AForwardedFileReachesTheOtherPortsTransposed) {
  writeTinyMidiFile(midiFile, {{0, {0xC0, 5}},
                               {0, {0xB0, 7, 99}},
                               {0, {0x90, 126, 100}},
                               {0, {0x91, 0, 90}},
                               {240, {0x90, 126, 0}},
                               {240, {0x81, 0, 64}},
                               {240, {0xE0, 0x12, 0x34}},
                               {240, {0xB0, 101, 0}},
                               {240, {0xB0, 100, 0}},
                               {240, {0xB0, 6, 7}}});
  struct Case {
    int transposition;
    int high, low;
  };
  for (Case c : {Case{3, 127, 3}, Case{0, 126, 1}}) {
    SCOPED_TRACE(c.transposition);
    ASSERT_TRUE(open());
    loopback->clearSent();
    synthPortMessages().clear();
    ASSERT_TRUE(playMidiFileThroughSynth(midiFile, 100, true, -1, c.transposition));
    waitForBackgroundStarts();
    std::vector<MidiMsg> expected = {
        makeMidiMsg(0xC0, 5, 0),       makeMidiMsg(0xB0, 7, 99),     makeMidiMsg(0x90, c.high, 100),
        makeMidiMsg(0x91, c.low, 90),  makeMidiMsg(0x80, c.high, 0), makeMidiMsg(0x81, c.low, 0),
        makeMidiMsg(0xE0, 0x12, 0x34), makeMidiMsg(0xB0, 0x65, 0),   makeMidiMsg(0xB0, 0x64, 0),
        makeMidiMsg(0xB0, 0x06, 7),    makeMidiMsg(0xB0, 0x26, 0)};
    EXPECT_EQ(forwardedToPort0(expected.size(), 0.5), expected);
    EXPECT_FALSE(synthPortGotNotes()) << "the synthesiser plays the file itself";
    closeAllPorts();
    openPorts({0});
  }
}

TEST_F(BackgroundPlayback, NothingIsForwardedUnlessAsked) {
  writeTinyMidiFile(midiFile, {{0, {0x90, 60, 100}}, {480, {0x80, 60, 0}}});
  ASSERT_TRUE(open());
  ASSERT_TRUE(playMidiFileThroughSynth(midiFile, 100, false, -1, 0));
  waitForBackgroundStarts();
  std::vector<float> out = pull(0.3);
  EXPECT_GT(rms(out, 2, 0, 14400), 0.001) << "the file sounds on the synthesiser";
  pull(1.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(sentTo(0).empty());
}

// A note a quarter note long, heard on the file's own synthesiser.
TEST_F(BackgroundPlayback, ATempoTimesTheFileInQuarterNotes) {
  writeTinyMidiFile(midiFile, {{0, {0x90, 69, 100}}, {480, {0x80, 69, 0}}});
  struct Case {
    int tempoMs;
    int heardMs;
  };
  for (Case c : {Case{250, 250}, Case{1000, 1000}, Case{-1, 500}}) {
    SCOPED_TRACE(c.tempoMs);
    ASSERT_TRUE(open());
    ASSERT_TRUE(playMidiFileThroughSynth(midiFile, 127, false, c.tempoMs, 0));
    waitForBackgroundStarts();
    std::vector<float> out = pull(1.5);
    int last = 0;
    for (int frame = 0; frame < static_cast<int>(out.size() / 2); ++frame)
      if (std::abs(out[2 * frame]) > 1e-3) last = frame;
    EXPECT_NEAR(last * 1000.0 / kRate, c.heardMs, 20);
    closeAllPorts();
    openPorts({0});
  }
}

TEST_F(BackgroundPlayback, AStoppedOrReplacedFileLeavesNoNoteOnThePorts) {
  writeTinyMidiFile(midiFile, {{0, {0x90, 60, 100}}, {0, {0x92, 72, 100}}, {48000, {0x80, 60, 0}}});
  std::string next = folder.file("next.mid");
  writeTinyMidiFile(next, {{0, {0x90, 50, 100}}, {48000, {0x80, 50, 0}}});
  ASSERT_TRUE(open());
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced);
    loopback->clearSent();
    ASSERT_TRUE(playMidiFileThroughSynth(midiFile, 100, true, -1, 0));
    waitForBackgroundStarts();
    // Late note-offs of the file stopped in the round before may come
    // first: they end nothing of this round's.
    const std::vector<std::string> both = {"port 0 channel 0 pitch 60", "port 0 channel 2 pitch 72"};
    renderUntil(0.1, [&] { return sounding() == both; });
    ASSERT_EQ(sounding(), both);
    std::vector<std::string> left;
    if (replaced) {
      ASSERT_TRUE(playMidiFileThroughSynth(next, 100, true, -1, 0));
      waitForBackgroundStarts();
      left = {"port 0 channel 0 pitch 50"};
    } else {
      allNotesOff();
    }
    renderUntil(0.1, [&] { return sounding() == left; });
    EXPECT_EQ(sounding(), left);
  }
}
// A real file on the General MIDI font: every note it forwarded ends with
// the stop, and the output falls silent.
TEST_F(BackgroundPlayback, ARealFileStopsCleanOnThePortsAndInTheOutput) {
  ASSERT_TRUE(open(0, 0, "/usr/share/sounds/sf2/TimGM6mb.sf2"));
  ASSERT_TRUE(
      playMidiFileThroughSynth("/usr/share/games/openttd/baseset/openmsx/boogi_marabi_redfarn.mid", 127, true, -1, 0));
  waitForBackgroundStarts();
  std::vector<float> playing = pull(3.0);
  EXPECT_GT(rms(playing, 2, 0, static_cast<int>(playing.size() / 2)), 0.01);
  renderUntil(0, [&] { return !sounding().empty(); });
  EXPECT_FALSE(sounding().empty());
  allNotesOff();
  renderUntil(0.1, [&] { return sounding().empty(); });
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  pull(0.5);
  std::vector<float> after = pull(0.2);
  EXPECT_LT(rms(after, 2, 0, 9600), 1e-4);
}

// A gesture's tuning only asks for its file: the file is read (a MIDI
// file's font loaded) on another thread while the gesture still holds the
// engine mutex, and then it plays.
TEST_F(BackgroundPlayback, ATuningsFileIsReadOutsideTheEngineMutexThenPlays) {
  writeTinyMidiFile(midiFile, {{0, {0x90, 60, 100}}, {48000, {0x80, 60, 0}}});
  auto sounds = [&] {
    std::vector<float> out = pull(1.0);
    return rms(out, 2, 0, static_cast<int>(out.size() / 2)) > 0.001;
  };
  auto forwarded = [&] {
    const std::vector<std::string> note = {"port 0 channel 0 pitch 60"};
    renderUntil(0.1, [&] { return sounding() == note; });
    return sounding() == note;
  };
  struct Case {
    int type;
    std::string file;
    std::function<bool()> plays;
  };
  for (const Case& c : {Case{1, midiFile, forwarded}, Case{2, kModule, sounds}, Case{3, sine, sounds}}) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(open());
    loopback->clearSent();
    watchOpenings();
    Tuning tuning;
    tuning.playbackType = c.type;
    tuning.playbackFile = c.file;
    tuning.playbackUseTempo = 0;
    tuning.playbackVolume = 127;
    lockEngineMutex();
    applyTuning(&tuning, -1);
    std::vector<std::thread::id> whileHeld = openingsOnceThere(1);
    unlockEngineMutex();
    ASSERT_EQ(whileHeld.size(), 1u) << "the file waited for the engine mutex";
    EXPECT_NE(whileHeld[0], std::this_thread::get_id()) << "the gesture read the file inside the engine mutex";
    waitForBackgroundStarts();
    EXPECT_TRUE(c.plays());
    closeAllPorts();
    openPorts({0});
  }
}

// As the next MIDI file is asked for, the one playing falls silent and its
// notes end on the ports, while the next one is still being read.
TEST_F(BackgroundPlayback, AMidiFileStopsAsTheNextIsAskedFor) {
  writeTinyMidiFile(midiFile, {{0, {0x90, 60, 100}}, {48000, {0x80, 60, 0}}});
  std::string next = folder.file("next.mid");
  writeTinyMidiFile(next, {{0, {0x90, 50, 100}}, {48000, {0x80, 50, 0}}});
  ASSERT_TRUE(open());
  loopback->clearSent();
  ASSERT_TRUE(playMidiFileThroughSynth(midiFile, 127, true, -1, 0));
  waitForBackgroundStarts();
  renderUntil(0.1, [&] { return !sounding().empty(); });
  ASSERT_EQ(sounding(), std::vector<std::string>{"port 0 channel 0 pitch 60"});
  watchOpenings();
  lockEngineMutex();
  ASSERT_TRUE(playMidiFileThroughSynth(next, 127, true, -1, 0));
  openingsOnceThere(1);
  std::vector<float> meanwhile = pull(0.1);
  renderUntil(0, [&] { return sounding().empty(); });
  std::vector<std::string> leftMeanwhile = sounding();
  unlockEngineMutex();
  EXPECT_EQ(rms(meanwhile, 2, 0, 4800), 0);
  EXPECT_EQ(leftMeanwhile, std::vector<std::string>{});
  waitForBackgroundStarts();
  renderUntil(0.1, [&] { return !sounding().empty(); });
  EXPECT_EQ(sounding(), std::vector<std::string>{"port 0 channel 0 pitch 50"});
}

// An audio file, unlike a MIDI file, plays on until the next is ready.
TEST_F(BackgroundPlayback, AnAudioFilePlaysOnWhileTheNextIsRead) {
  std::string high = folder.file("high.wav");
  writeSineFile(high, 22050, {880}, 1.0);
  ASSERT_TRUE(open());
  ASSERT_TRUE(playAudioFile(sine, 127));
  waitForBackgroundStarts();
  watchOpenings();
  lockEngineMutex();
  ASSERT_TRUE(playAudioFile(high, 127));
  openingsOnceThere(1);
  std::vector<float> meanwhile = pull(0.15);
  unlockEngineMutex();
  EXPECT_NEAR(zeroCrossingHertz(meanwhile, 2, 0, 480, 7200, kRate), 440, 5);
  waitForBackgroundStarts();
  std::vector<float> then = pull(0.15);
  EXPECT_NEAR(zeroCrossingHertz(then, 2, 0, 480, 7200, kRate), 880, 5);
}

// A start overtaken while its file is read, by a stop, a newer start of its
// kind or the close of the synthesiser, never plays.
TEST_F(BackgroundPlayback, AStartOvertakenWhileItsFileIsReadNeverPlays) {
  writeTinyMidiFile(midiFile, {{0, {0x90, 60, 100}}, {48000, {0x80, 60, 0}}});
  std::string next = folder.file("next.mid");
  writeTinyMidiFile(next, {{0, {0x90, 50, 100}}, {48000, {0x80, 50, 0}}});
  struct Case {
    const char* overtaking;
    std::function<void()> overtake;
    std::vector<MidiMsg> noteOns;  // on port 0 after it
  };
  for (const Case& c :
       {Case{"stop", [] { allNotesOff(); }, {}},
        Case{"newer start", [&] { playMidiFileThroughSynth(next, 100, true, -1, 0); }, {makeMidiMsg(0x90, 50, 100)}},
        Case{"newer start of a file that cannot be read",
             [&] { playMidiFileThroughSynth(folder.file("missing.mid"), 100, true, -1, 0); },
             {}},
        Case{"close", [] { closeSynthPort(); }, {}}}) {
    SCOPED_TRACE(c.overtaking);
    ASSERT_TRUE(open());
    loopback->clearSent();
    watchOpenings();
    // The file is read and waits for the engine mutex to be handed over.
    lockEngineMutex();
    EXPECT_TRUE(playMidiFileThroughSynth(midiFile, 100, true, -1, 0));
    openingsOnceThere(1);
    c.overtake();
    unlockEngineMutex();
    waitForBackgroundStarts();
    renderUntil(0.3, [&] { return noteOnsOnPort0().size() >= c.noteOns.size(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(noteOnsOnPort0(), c.noteOns);
    closeAllPorts();
    openPorts({0});
  }
}
}  // namespace

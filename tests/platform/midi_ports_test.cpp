/*
 * Runs the MIDI port functions against a loopback backend, which records what is sent and plays
 * injected bytes as device input. The fixture installs the backend and adds two devices each way;
 * a test then opens ports by device index and works through handles. Input comes back through a
 * callback into a shared recorder, output through the backend's list of sent messages. A fake
 * clock supplies the times, so they can be compared exactly.
 */
#include "platform/midi/midi_ports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/fake_clock.h"
#include "platform/midi/loopback_midi.h"

using namespace platform;
using namespace platform::midi;
using namespace std::chrono_literals;

namespace {

// The thread is kept beside the input because queued and immediate injection are told apart by the
// thread the callback runs on.
struct Received {
  std::thread::id thread;
  MidiInput input;
};

// Passed to openInput as the callback's context. The lock is needed because the backend's thread
// may add an input while the test takes the list.
struct Recorder {
  std::mutex mutex;
  std::vector<Received> inputs;
  static void callback(void* self, const MidiInput& input) {
    auto* recorder = static_cast<Recorder*>(self);
    std::lock_guard lock(recorder->mutex);
    recorder->inputs.push_back({std::this_thread::get_id(), input});
  }
  std::vector<Received> take() {
    std::lock_guard lock(mutex);
    // Leaves the list empty, so the next take returns only what arrived since this one.
    return std::exchange(inputs, {});
  }
};

class MidiPortsTest : public testing::Test {
 protected:
  MidiPortsTest() : loopback(install()) {
    keyboard = loopback.addDevice(Direction::input, "Keyboard");
    pads = loopback.addDevice(Direction::input, "Pads");
    synth = loopback.addDevice(Direction::output, "Synth");
    piano = loopback.addDevice(Direction::output, "Piano");
  }
  // Runs before the members are destroyed, and removing the backend closes its ports, so tests may
  // leave handles open without a callback reaching a dead recorder.
  ~MidiPortsTest() override { installBackend(nullptr); }

  // The reference is taken before the move gives up ownership. It holds only until another backend
  // is installed.
  static LoopbackMidi& install() {
    auto backend = std::make_unique<LoopbackMidi>();
    LoopbackMidi& installed = *backend;
    installBackend(std::move(backend));
    return installed;
  }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed open
  // the start is still tried, with whatever handle was left.
  MidiInHandle openStarted(int device) {
    MidiInHandle handle = 0;
    EXPECT_EQ(openInput(device, &Recorder::callback, &recorder, handle), kMidiOk);
    EXPECT_EQ(startInput(handle), kMidiOk);
    return handle;
  }

  // Declared first, so the fake clock is in place before install() makes the backend and outlives
  // the other members.
  ScopedFakeClock fake;
  LoopbackMidi& loopback;
  Recorder recorder;
  int keyboard, pads, synth, piano;
};

}  // namespace

TEST_F(MidiPortsTest, ListsDevicesByDirection) {
  EXPECT_EQ(deviceCount(Direction::input), 2);
  EXPECT_EQ(deviceCount(Direction::output), 2);
  EXPECT_EQ(deviceName(Direction::input, pads), "Pads");
  EXPECT_EQ(deviceName(Direction::output, piano), "Piano");
  EXPECT_EQ(deviceName(Direction::output, 7), "");
}

TEST_F(MidiPortsTest, InjectedInputReachesTheCallbackOnTheBackendThreadWithItsTime) {
  MidiInHandle handle = openStarted(keyboard);
  fake->advance(250);
  loopback.injectShort(keyboard, 0x643C90);
  // injectShort leaves delivery to the backend's thread, so the test waits before going on;
  // injectNow runs the callback on the calling thread and needs no wait.
  ASSERT_TRUE(loopback.waitUntilDelivered());
  loopback.injectNow(keyboard, {0x80, 0x3C, 0x40});
  auto got = recorder.take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].input.kind, MidiInput::Kind::shortMessage);
  EXPECT_EQ(got[0].input.message, 0x643C90u);
  EXPECT_EQ(got[0].input.timeMs, fake->now());
  EXPECT_NE(got[0].thread, std::this_thread::get_id());
  EXPECT_EQ(got[1].input.message, 0x403C80u);
  EXPECT_EQ(got[1].thread, std::this_thread::get_id());
  EXPECT_EQ(closeInput(handle), kMidiOk);
}

TEST_F(MidiPortsTest, ShortMessagesOfEveryLengthArePacked) {
  openStarted(keyboard);
  loopback.injectNow(keyboard, {0xC3, 0x05});  // programme change: 2 bytes
  loopback.injectNow(keyboard, {0xF8});        // clock: 1 byte
  loopback.injectNow(keyboard, {0xE0, 0x00, 0x40});
  auto got = recorder.take();
  ASSERT_EQ(got.size(), 3u);
  // Bytes the message does not have are zero in the packed value: C3 05 gives 0x05C3, and F8 alone
  // gives 0xF8.
  EXPECT_EQ(got[0].input.message, 0x05C3u);
  EXPECT_EQ(got[1].input.message, 0xF8u);
  EXPECT_EQ(got[2].input.message, 0x4000E0u);
}

TEST_F(MidiPortsTest, SystemExclusiveInputArrivesInPiecesOfAtMostFourBytes) {
  openStarted(keyboard);
  std::vector<std::uint8_t> masterVolume = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7, 0xF0};
  masterVolume.pop_back();
  loopback.injectNow(keyboard, masterVolume);
  auto got = recorder.take();
  ASSERT_EQ(got.size(), 2u);
  // Eight bytes make two pieces of four at most; joined in order they must give the message back
  // with nothing lost or repeated.
  std::vector<std::uint8_t> joined;
  for (const Received& r : got) {
    EXPECT_EQ(r.input.kind, MidiInput::Kind::sysexPiece);
    EXPECT_LE(r.input.length, 4);
    joined.insert(joined.end(), r.input.bytes, r.input.bytes + r.input.length);
  }
  EXPECT_EQ(joined, masterVolume);
}

// The same note is injected in each state of the port: open but not started, started, stopped and
// closed. Only the started one lets it through.
TEST_F(MidiPortsTest, InputFlowsOnlyWhileStarted) {
  MidiInHandle handle = 0;
  ASSERT_EQ(openInput(keyboard, &Recorder::callback, &recorder, handle), kMidiOk);
  loopback.injectNow(keyboard, {0x90, 60, 100});
  EXPECT_TRUE(recorder.take().empty());
  startInput(handle);
  loopback.injectNow(keyboard, {0x90, 60, 100});
  EXPECT_EQ(recorder.take().size(), 1u);
  stopInput(handle);
  loopback.injectNow(keyboard, {0x90, 60, 100});
  EXPECT_TRUE(recorder.take().empty());
  closeInput(handle);
  loopback.inject(keyboard, {0x90, 60, 100});
  ASSERT_TRUE(loopback.waitUntilDelivered());
  EXPECT_TRUE(recorder.take().empty());
}

TEST_F(MidiPortsTest, OutputIsRecordedWithItsClockTime) {
  MidiOutHandle out = 0;
  ASSERT_EQ(openOutput(piano, out), kMidiOk);
  fake->advance(40);
  EXPECT_EQ(sendShort(out, 0x643C90), kMidiOk);
  const std::uint8_t gmOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  EXPECT_EQ(sendLong(out, gmOn, sizeof gmOn), kMidiOk);
  auto sent = loopback.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].device, piano);
  EXPECT_EQ(sent[0].timeMs, fake->now());
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64}));
  EXPECT_EQ(sent[1].bytes, std::vector<std::uint8_t>(gmOn, gmOn + sizeof gmOn));
}

TEST_F(MidiPortsTest, ADeviceOpensOnOnePortOnly) {
  MidiInHandle in1 = 0, in2 = 0;
  MidiOutHandle out1 = 0, out2 = 0;
  EXPECT_EQ(openInput(keyboard, &Recorder::callback, &recorder, in1), kMidiOk);
  EXPECT_EQ(openInput(keyboard, &Recorder::callback, &recorder, in2), kMidiAllocated);
  // A failed open leaves the handle at zero, which the send functions refuse as invalid.
  EXPECT_EQ(in2, 0u);
  EXPECT_EQ(openOutput(synth, out1), kMidiOk);
  EXPECT_EQ(openOutput(synth, out2), kMidiAllocated);
  closeOutput(out1);
  EXPECT_EQ(openOutput(synth, out2), kMidiOk);
}

TEST_F(MidiPortsTest, ADeviceHeldByAnotherProgramIsAllocated) {
  loopback.setAllocatedElsewhere(Direction::output, piano, true);
  loopback.setAllocatedElsewhere(Direction::input, pads, true);
  MidiOutHandle out = 0;
  MidiInHandle in = 0;
  EXPECT_EQ(openOutput(piano, out), kMidiAllocated);
  EXPECT_EQ(openInput(pads, &Recorder::callback, &recorder, in), kMidiAllocated);
  EXPECT_EQ(openOutput(99, out), kMidiBadDevice);
}

TEST_F(MidiPortsTest, OnlyWholeShortMessagesLeave) {
  MidiOutHandle out = 0;
  ASSERT_EQ(openOutput(synth, out), kMidiOk);
  // In turn: a first data byte above 7F (C8), a second one above 7F, a data byte where the status
  // belongs, an empty value, and a system-exclusive start, which has no short length.
  for (std::uint32_t bad : {0x64C890u, 0xC83C90u, 0x0005u, 0u, 0xF0u})
    EXPECT_EQ(sendShort(out, bad), kMidiError) << bad;
  EXPECT_EQ(sendShort(out, 0x7705C0u), kMidiOk);  // the unused third byte is not sent
  auto sent = loopback.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0xC0, 0x05}));
}

TEST_F(MidiPortsTest, SendsToClosedStaleOrUnknownHandlesAreHarmless) {
  MidiOutHandle old = 0, current = 0;
  ASSERT_EQ(openOutput(synth, old), kMidiOk);
  closeOutput(old);
  // The same device is opened again, so a stale handle that still led to it would show up in the
  // list of sent messages.
  ASSERT_EQ(openOutput(synth, current), kMidiOk);
  EXPECT_EQ(sendShort(old, 0x643C90), kMidiInvalidHandle);
  EXPECT_EQ(sendShort(0, 0x643C90), kMidiInvalidHandle);
  EXPECT_EQ(sendShort(0xFFFFFFFF, 0x643C90), kMidiInvalidHandle);
  EXPECT_EQ(closeOutput(old), kMidiInvalidHandle);
  EXPECT_EQ(closeInput(12345), kMidiInvalidHandle);
  EXPECT_TRUE(loopback.sent().empty());
  EXPECT_EQ(sendShort(current, 0x643C90), kMidiOk);
}

TEST_F(MidiPortsTest, ConcurrentSendsToOneDeviceStayWhole) {
  MidiOutHandle out = 0;
  ASSERT_EQ(openOutput(synth, out), kMidiOk);
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([out, t] {
      // Each thread fills its message with its own number, so bytes mixed in from another thread
      // would differ from their neighbours.
      std::vector<std::uint8_t> sysex(64, static_cast<std::uint8_t>(t));
      sysex.front() = 0xF0;
      sysex.back() = 0xF7;
      for (int i = 0; i < 200; ++i) sendLong(out, sysex.data(), sysex.size());
    });
  }
  for (auto& sender : senders) sender.join();
  auto sent = loopback.sent();
  ASSERT_EQ(sent.size(), 800u);
  for (const auto& message : sent) {
    ASSERT_EQ(message.bytes.size(), 64u);
    // Of the 64 bytes, the 62 between F0 and F7 must all equal the first of them.
    EXPECT_EQ(std::count(message.bytes.begin() + 1, message.bytes.end() - 1, message.bytes[1]), 62);
  }
}

TEST_F(MidiPortsTest, NoCallbackRunsAfterCloseReturns) {
  MidiInHandle handle = openStarted(keyboard);
  // Enough is queued that the close is likely to come while deliveries are under way. How many got
  // through before it varies, so that number only goes into the failure text.
  for (int i = 0; i < 500; ++i) loopback.injectShort(keyboard, 0x643C90);
  closeInput(handle);
  std::size_t seen = recorder.take().size();
  ASSERT_TRUE(loopback.waitUntilDelivered());
  EXPECT_TRUE(recorder.take().empty()) << seen << " delivered before the close";
}

TEST_F(MidiPortsTest, InstallingABackendClosesEveryOpenPort) {
  MidiOutHandle out = 0;
  ASSERT_EQ(openOutput(synth, out), kMidiOk);
  // From here the fixture's loopback still refers to the backend just replaced, so the test looks
  // at the new one.
  LoopbackMidi& other = install();
  other.addDevice(Direction::output, "Other");
  EXPECT_EQ(sendShort(out, 0x643C90), kMidiInvalidHandle);
  EXPECT_TRUE(other.sent().empty());
}

// The silence of a close, while the engine's other threads still play: once
// it is sent, nothing they send reaches the device, until the device is
// opened again.
TEST_F(MidiPortsTest, TheLastShortsStayLastWhateverOtherThreadsSend) {
  MidiOutHandle out = 0;
  ASSERT_EQ(openOutput(synth, out), kMidiOk);
  std::atomic<bool> playing{true};
  std::atomic<int> refused{0};
  std::thread player([&] {
    // The player goes on after a refusal instead of stopping, so that sends are sure to be tried
    // after the last shorts.
    for (; playing; std::this_thread::sleep_for(50us))
      if (sendShort(out, 0x643C90) == kMidiInvalidHandle) ++refused;
  });
  // Makes sure the player is really sending before the silence cuts in.
  ASSERT_TRUE(loopback.waitForSent(100));
  const std::uint32_t silence[] = {0x0040B0, 0x007BB0, 0x0040BF, 0x007BBF};
  EXPECT_EQ(sendLastShorts(out, silence), kMidiOk);
  // A hundred refusals show that the player kept trying after the silence. The two-second limit
  // ends the wait if sends are not refused, and the checks below then tell.
  for (auto end = std::chrono::steady_clock::now() + 2s; refused < 100 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(sendLastShorts(out, silence), kMidiInvalidHandle) << "sent twice";
  playing = false;
  // Joined before the list is read, so no send can still be under way when its last four messages
  // are compared.
  player.join();

  auto sent = loopback.sent();
  ASSERT_GE(sent.size(), 4u);
  const std::vector<std::vector<std::uint8_t>> last = {
      {0xB0, 0x40, 0x00}, {0xB0, 0x7B, 0x00}, {0xBF, 0x40, 0x00}, {0xBF, 0x7B, 0x00}};
  for (std::size_t i = 0; i < last.size(); ++i) EXPECT_EQ(sent[sent.size() - 4 + i].bytes, last[i]) << i;
  // The last shorts end sending on the handle but do not close it: the device stays taken until
  // this call.
  EXPECT_EQ(closeOutput(out), kMidiOk) << "the close is still to do";
  ASSERT_EQ(openOutput(synth, out), kMidiOk);
  EXPECT_EQ(sendShort(out, 0x643C90), kMidiOk) << "a new open sends again";
}

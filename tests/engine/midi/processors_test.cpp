/*
 * Checks how processor records filter, rewrite or cancel a MIDI message, first one record at a
 * time through applyProcessor, then as the input, thru and output lists held by the shared
 * hardware document. Later tests cover the side effects of a processor (volumes set by sliders,
 * notes played at minima and maxima of a controller) and the arithmetic of keyboard balances and
 * curves. The fixture supplies the engine, the loopback port and the documents, so tests fill
 * lists, inject or send messages, run the engine and then read what sounds or was sent.
 */
#include "engine/midi/processors.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/midi/keyboard_balances.h"
#include "tests/support/midi_input_fixture.h"

using Processors = MidiInputTest;

TEST_F(Processors, OneProcessorFiltersAndRewrites) {
  struct Case {
    const char* what;
    ProcessorRecord processor;
    MidiMsg in, out;
  };
  // Starts from a default record so a case names only the fields it is about. The defaults filter
  // nothing out: with only the two destinations set, 0xB0 still becomes 0x99.
  auto with = [](auto set) {
    ProcessorRecord p;
    set(p);
    return p;
  };
  // Cancelling clears the type nibble but keeps channel and data, so 0xB3 becomes 0x03. Types are
  // compared with the high nibble (11 is 0xB), channels count from 0, and rewritten data is held
  // to 0..127: 200 gives 127 and -5 gives 0.
  Case cases[] = {
      {"cancel control changes", with([](ProcessorRecord& p) { p.type = 11, p.cancel = 1; }), makeMidiMsg(0xB3, 7, 1),
       makeMidiMsg(0x03, 7, 1)},
      {"other types pass", with([](ProcessorRecord& p) { p.type = 11, p.cancel = 1; }), makeMidiMsg(0x93, 7, 1),
       makeMidiMsg(0x93, 7, 1)},
      {"control to note-on on 9", with([](ProcessorRecord& p) { p.chandest = 9, p.typedest = 9; }),
       makeMidiMsg(0xB0, 40, 90), makeMidiMsg(0x99, 40, 90)},
      {"inactive", with([](ProcessorRecord& p) { p.actif = 0, p.cancel = 1; }), makeMidiMsg(0x90, 1, 1),
       makeMidiMsg(0x90, 1, 1)},
      {"data filters", with([](ProcessorRecord& p) { p.data1 = 60, p.data2dest = 5; }), makeMidiMsg(0x90, 61, 1),
       makeMidiMsg(0x90, 61, 1)},
      {"data rewrite", with([](ProcessorRecord& p) { p.data1 = 60, p.data1dest = 62, p.data2dest = 5; }),
       makeMidiMsg(0x90, 60, 1), makeMidiMsg(0x90, 62, 5)},
      {"port filter", with([](ProcessorRecord& p) { p.port = 3, p.cancel = 1; }), makeMidiMsg(0x90, 60, 1),
       makeMidiMsg(0x90, 60, 1)},
      {"channel filter", with([](ProcessorRecord& p) { p.chan = 0, p.cancel = 1; }), makeMidiMsg(0x90, 60, 1),
       makeMidiMsg(0x00, 60, 1)},
      {"rewritten data stays data", with([](ProcessorRecord& p) { p.data1dest = 200, p.data2dest = 300; }),
       makeMidiMsg(0x80, 60, 1), makeMidiMsg(0x80, 127, 127)},
      {"and never negative", with([](ProcessorRecord& p) { p.data2dest = -5; }), makeMidiMsg(0xB0, 7, 1),
       makeMidiMsg(0xB0, 7, 0)},
  };
  // The message arrives on port 0, which is why the record filtering on port 3 leaves it alone.
  for (Case& c : cases) EXPECT_EQ(applyProcessor(c.in, c.processor, 0), c.out) << c.what;
}

TEST_F(Processors, ListsStopAtTheFirstCancelAndWaitForTheHardware) {
  ProcessorRecord* first = hardware().inputProcessors.insert(nullptr, -1);
  first->cancel = 1;
  first->type = 12;
  hardware().inputProcessors.insert(nullptr, -1)->chandest = 5;
  // A command of 0 is how a cancelled message is recognised; the remaining bits are not checked.
  EXPECT_EQ(midiMsgCommand(midiMsgStatus(applyInputProcessors(makeMidiMsg(0xC0, 1, 0), 0))), 0);
  // Type 11 is not the type 12 that the first record cancels, so the message reaches the second
  // record and moves to channel 5.
  EXPECT_EQ(applyInputProcessors(makeMidiMsg(0xB0, 1, 2), 0), makeMidiMsg(0xB5, 1, 2));
  hardwareReady = false;
  EXPECT_EQ(applyInputProcessors(makeMidiMsg(0xC0, 1, 0), 0), makeMidiMsg(0xC0, 1, 0));
  // Restored before the other two lists are tried, because the flag is shared by the whole engine.
  hardwareReady = true;
  // The new entry starts as a copy of the given record, so the thru list also cancels type 12.
  hardware().thruProcessors.insert(first, -1);
  EXPECT_EQ(midiMsgCommand(midiMsgStatus(applyThruProcessors(makeMidiMsg(0xC0, 1, 0), 2))), 0);
  // Velocity 0 would turn the note-on into a note-off for the receiver, so the rewrite to 0 comes
  // out as 1.
  hardware().outputProcessors.insert(nullptr, -1)->data2dest = 0;
  EXPECT_EQ(applyOutputProcessors(makeMidiMsg(0x90, 60, 100), 0), makeMidiMsg(0x90, 60, 1))
      << "a note-on stays a note-on";
}

TEST_F(Processors, NoProcessorPutsAMalformedMessageOnTheWireOrHangsANote) {
  // A thru processor that raises every note-off's velocity: the echo still
  // stops its note.
  ProcessorRecord* loud = hardware().thruProcessors.insert(nullptr, -1);
  loud->type = 8;
  loud->data2dest = 200;
  inject(makeMidiMsg(0x90, 60, 100));
  inject(makeMidiMsg(0x80, 60, 0));
  runEngine();
  EXPECT_EQ(sounding(), std::vector<std::string>{});
  // An output processor that makes a status of no message: nothing leaves.
  loopback->clearSent();
  // Type 1 would give a status byte of 0x10, which lacks the high bit that MIDI requires of a
  // status.
  hardware().outputProcessors.insert(nullptr, -1)->typedest = 1;
  sendMidi(makeMidiMsg(0xB0, 7, 100), 0, 0);
  EXPECT_TRUE(loopback->sent().empty());
}

TEST_F(Processors, SlidersFollowTheirAutoAdjustedPosition) {
  ProcessorRecord slider;
  slider.data1 = 7;
  slider.slider = 1;
  user().trackVolume[2] = 64;
  // The steps depend on their order. The first value, 100, leaves the volume at 64 so that it does
  // not jump, and later values are scaled around that point: 50 gives 50 * 64 / 100 = 32, while 0
  // and 127 still reach the ends.
  struct Step {
    int value, volume;
  } steps[] = {{100, 64}, {127, 127}, {50, 32}, {0, 0}};
  for (const Step& step : steps) {
    MidiMsg out = applyProcessor(makeMidiMsg(0xB2, 7, step.value), slider, 0);
    EXPECT_EQ(user().trackVolume[2], step.volume) << step.value;
    EXPECT_EQ(midiMsgData2(out), step.volume);
  }
  auto shown = drainGuiMessages();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].code, GUI_CHANNEL_VOLUME);
  ProcessorRecord master;
  master.slidermaster = 1;
  // Without auto-adjustment the value is taken as it comes, so 99 goes straight to the master
  // volume.
  master.autoadjust = 0;
  applyProcessor(makeMidiMsg(0xB0, 11, 99), master, 0);
  EXPECT_EQ(user().maitre, 99);
}

TEST_F(Processors, MinimaAndMaximaOfAControllerPlayNotes) {
  resetProcessorState();
  cancelThruEcho();
  ProcessorRecord* tracker = hardware().inputProcessors.insert(nullptr, -1);
  tracker->type = 11;
  tracker->pitchminmax = 60;
  auto notesOf = [&](const std::vector<int>& values) {
    // Forgets the values of the previous run, whose last direction would otherwise affect the
    // first notes of this one.
    resetProcessorState();
    std::vector<std::pair<int, MidiMsg>> notes;
    for (int v : values) {
      // Emptied before each value so that a note found afterwards can be attributed to that value.
      drainGuiMessages();
      inject(makeMidiMsg(0xB2, 1, v));
      for (const GuiMessage& shown : drainGuiMessages())
        if (shown.code == GUI_MIDI_IN && (shown.kind == kindNoteOn || shown.kind == kindNoteOff))
          notes.emplace_back(v, makeMidiMsg(shown.kind == kindNoteOn ? 0x92 : 0x82, shown.data1, shown.data2));
    }
    runEngine();
    return notes;
  };
  std::vector<int> riseAndFall;
  for (int v = 0; v <= 100; v += 10) riseAndFall.push_back(v);
  for (int v = 90; v >= 0; v -= 10) riseAndFall.push_back(v);
  // The note starts at 10, the first value above the minimum, with that value as velocity. It
  // stops at 70, the third value after the peak of 100, not at the first one that falls.
  EXPECT_EQ(notesOf(riseAndFall),
            (std::vector<std::pair<int, MidiMsg>>{{10, makeMidiMsg(0x92, 60, 10)}, {70, makeMidiMsg(0x82, 60, 0)}}));
  // A level stretch, then a fall: the maximum passes from a difference of 0.
  EXPECT_EQ(notesOf({50, 50, 50, 50, 50, 50, 40}),
            (std::vector<std::pair<int, MidiMsg>>{{50, makeMidiMsg(0x92, 60, 50)}, {40, makeMidiMsg(0x82, 60, 0)}}));
}

TEST_F(Processors, BalancesStretchEachKeysRange) {
  BalanceRecord* balance = hardware().balanceLists[0].insert(nullptr, -1);
  balance->minimum[60] = 20;
  balance->maximum[60] = 80;
  struct Case {
    int in, out;
  } cases[] = {{20, 1}, {80, 126}, {50, 63}, {10, 0}, {100, 127}};
  // Between the marks the result is (in - 20) * 125 / 60 + 1 in whole numbers, so 50 gives 62 + 1
  // = 63. Below the minimum it is 0 and above the maximum 127.
  for (const Case& c : cases) EXPECT_EQ(applyKeyboardBalances(c.in, 60, 0, 0), c.out) << c.in;
  EXPECT_EQ(applyKeyboardBalances(50, 61, 0, 0), 50) << "a pitch left at (1, 126)";
  EXPECT_EQ(applyKeyboardBalances(50, 60, 0, 1), 50) << "another device";
  balance->chan = 3;
  EXPECT_EQ(applyKeyboardBalances(50, 60, 4, 0), 50);
  balance->chan = -1;
  BalanceRecord* second = hardware().balanceLists[0].insert(balance, -1);
  // The copy has the same marks and takes the first record's result as its input: 50 becomes 63,
  // then 43 * 125 / 60 + 1 = 90.
  EXPECT_EQ(applyKeyboardBalances(50, 60, 0, 0), (63 - 20) * 125 / 60 + 1);
  second->actif = 0;
  // Equal marks make a step, never a division by zero.
  balance->minimum[62] = balance->maximum[62] = 40;
  EXPECT_EQ(applyKeyboardBalances(39, 62, 0, 0), 1);
  EXPECT_EQ(applyKeyboardBalances(40, 62, 0, 0), 126);
  // Through the input, a note-on stays a note-on.
  EXPECT_EQ(applyInputProcessors(makeMidiMsg(0x90, 60, 10), 0), makeMidiMsg(0x90, 60, 1));
  // Velocity 10 lies below the minimum of 20, yet a note-off is not stretched and keeps it.
  EXPECT_EQ(applyInputProcessors(makeMidiMsg(0x80, 60, 10), 0), makeMidiMsg(0x80, 60, 10));
}

TEST_F(Processors, Curves) {
  // A factor of 64 changes nothing; below it values shrink in proportion (100 * 32 / 64 = 50) and
  // above it they rise towards 127. Factors outside the range act like its nearest end.
  EXPECT_EQ(scaleByCurveFactor(100, 32), 50);
  EXPECT_EQ(scaleByCurveFactor(0, 96), 64);
  EXPECT_EQ(scaleByCurveFactor(127, 127), 127);
  EXPECT_EQ(scaleByCurveFactor(100, 64), 100);
  // A document's volume may be anything.
  EXPECT_EQ(scaleByCurveFactor(100, INT_MAX), 127);
  EXPECT_EQ(scaleByCurveFactor(0, 300), 127);
  EXPECT_EQ(scaleByCurveFactor(100, INT_MIN), 0);
  SliderList curves;
  SliderRecord* identity = curves.insert(nullptr, -1);
  identity->x = {0, 16, 32, 48, 64, 80, 96, 112, 127};
  identity->y = identity->x;
  SliderRecord* steep = curves.insert(nullptr, -1);
  // The repeated 20 makes a step from 10 to 50. Values outside the curve take its end points (5
  // gives 5, 95 gives 110), and 15 gives 5 + 5 * 5 / 10, cut down to 7.
  steep->x = {10, 20, 20, 40, 50, 60, 70, 80, 90};
  steep->y = {5, 10, 50, 60, 70, 80, 90, 100, 110};
  struct Case {
    int v, index, out;
  } cases[] = {{0, 0, 0},   {77, 0, 77}, {127, 0, 127}, {5, 1, 5},   {15, 1, 7},
               {20, 1, 10}, {30, 1, 55}, {95, 1, 110},  {50, 9, 50}, {50, -1, 50}};
  // Indexes 9 and -1 name no curve, so the value passes unchanged.
  for (const Case& c : cases) EXPECT_EQ(interpolateCurve(c.v, c.index, &curves), c.out) << c.v << " " << c.index;
  EXPECT_EQ(interpolateCurve(50, 0, nullptr), 50);
  // A zero-width segment is a step to its upper value: reached by a value
  // on the first two break points when they are equal.
  steep->x = {20, 20, 30, 40, 50, 60, 70, 80, 90};
  EXPECT_EQ(interpolateCurve(20, 1, &curves), 10);
}

// The computer keyboard pages without a display: a shortcut's fill and
// save, the keyboard's velocity values, and a balance's channel, learning,
// reset and drawing.

#include "panel/keyboard_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/interpreter/note_names.h"
#include "engine/midi/midi_input.h"
#include "engine/records/document_kind.h"
#include "engine/records/materiel.h"
#include "engine/records/processor_balance.h"
#include "engine/records/shortcut.h"
#include "panel/page_description.h"
#include "tests/support/solution_fixture.h"

namespace {
// Drives the computer keyboard pages through the handlers a dialog would call, on records the
// tests own. `open` keeps the page description and returns its filled values; saving, learning and
// drawing then go through that kept page, so `open` has to come first and a second one replaces
// the page. Marks a balance learns stay with the page until a save writes them to the record. The
// last notes received are shared arrays outside the fixture, so they are set to -1 before and
// after each test.
class KeyboardPages : public SolutionTest {
 public:
  KeyboardPages() {
    choices = makePanelChoices();
    for (int device = 0; device < kMidiInDevices; ++device) lastInputNotePitch[device] = -1;
  }
  ~KeyboardPages() override {
    for (int device = 0; device < kMidiInDevices; ++device) lastInputNotePitch[device] = -1;
  }
  // The record travels as an untyped pointer, so it must be the type the opened page expects: a
  // shortcut, a balance or the hardware.
  PageContext context(void* record, std::intptr_t device = 0) { return {record, device, hardwareDocument, &choices}; }
  PageValues open(PageDescription made, void* record, std::intptr_t device = 0) {
    page = std::move(made);
    return fillPageValues(page, context(record, device));
  }
  bool save(const PageValues& values, void* record, SaveEffects& effects, std::intptr_t device = 0) {
    return page.save(context(record, device), values, effects);
  }
  static void set(PageValues& values, const std::string& name, int number) {
    values[name].number = number;
    values.markChanged(name);
  }
  // A note-on that device `device` played, as its balance receives it.
  bool play(void* record, int device, int channel, int pitch, int velocity, std::intptr_t pageDevice = 0) {
    lastInputNotePitch[device] = pitch;
    lastInputNoteVelocity[device] = velocity;
    lastInputNoteChannel[device] = channel;
    // The count is what makes this a new note: the same pitch, velocity and channel without a
    // higher count are taken as already learnt.
    inputNoteCount[device] = inputNoteCount[device] + 1;
    return page.onLearn(context(record, pageDevice));
  }
  // The y of the point of `key` in `colour`; -1 when there is none.
  int pointOf(const Drawing& drawing, int key, std::uint32_t colour) {
    // Keys are drawn three pixels apart, so key 60 is looked for at x = 180. Just the first point
    // of a stroke is compared, and the colour separates the low mark from the high one.
    for (const Drawing::Stroke& stroke : drawing.strokes)
      if (stroke.colour == colour && !stroke.points.empty() && stroke.points.front().x == 3 * key)
        return stroke.points.front().y;
    return -1;
  }
  // The last key, 127, falls at x = 381, inside the width of 388.
  Drawing draw(void* record) { return page.onDraw(context(record), kBalanceDrawing, {}, 388, 140); }

  PanelChoices choices;
  PageDescription page;
};

TEST_F(KeyboardPages, AShortcutShowsAndStoresWhatItPlays) {
  // A pitch of -1 means the shortcut plays no note. The velocity of 33 is there to show that it
  // survives both the closed field and the save.
  ShortcutRecord silent{.key = 65, .modifier = 2, .pitch = -1, .velo = 33};
  PageValues values = open(computerKeyPage(), &silent);
  EXPECT_FALSE(values.ticked("cxpitch"));
  EXPECT_TRUE(values.at("txtpitch").text.empty());
  EXPECT_FALSE(values.at("txtpitch").enabled);
  EXPECT_FALSE(values.at("velo").enabled);
  EXPECT_EQ(values.at("velo").number, 33) << "the stored velocity, though closed";
  EXPECT_FALSE(values.ticked("cxShiftLockVelo"));
  EXPECT_FALSE(values.at("cbShiftLockVelo").enabled);
  // A shift lock of none shows as 0 in a closed spin; the save must go by the box, or it would
  // store that 0 as a real value.
  EXPECT_EQ(values.at("cbShiftLockVelo").number, 0);
  EXPECT_EQ(values.at("txtkey").text, formatKeyName(silent));
  SaveEffects effects;
  ASSERT_TRUE(save(values, &silent, effects));
  EXPECT_EQ(silent.pitch, -1);
  EXPECT_EQ(silent.velo, 33);
  EXPECT_EQ(silent.shiftlockvelo, SHIFT_LOCK_NONE);
  EXPECT_EQ(silent.key, 65) << "the key is the capture's only";

  ShortcutRecord played{.pitch = 60, .velo = 90, .shiftlockpitch = -12, .shiftlockvelo = 20};
  values = open(computerKeyPage(), &played);
  EXPECT_TRUE(values.ticked("cxpitch"));
  EXPECT_FALSE(values.at("txtpitch").text.empty());
  EXPECT_TRUE(values.at("velo").enabled);
  EXPECT_EQ(values.at("cbShiftLockPitch").number, -12);
  EXPECT_EQ(values.at("cbShiftLockVelo").number, 20);
  EXPECT_TRUE(values.at("cbShiftLockVelo").enabled);
  set(values, "cxShiftLockPitch", 0);
  set(values, "velo", 100);
  // The pitch spin still holds -12 here, but its box is unticked, and the box decides what is
  // stored.
  ASSERT_TRUE(save(values, &played, effects));
  EXPECT_EQ(played.pitch, 60);
  EXPECT_EQ(played.velo, 100);
  EXPECT_EQ(played.shiftlockpitch, SHIFT_LOCK_NONE) << "an unticked box stores none";
  EXPECT_EQ(played.shiftlockvelo, 20);

  // A box ticked over none stores the spin's value; "Note" unticked stores
  // nothing played but keeps the velocity.
  set(values, "cxShiftLockPitch", 1);
  set(values, "cbShiftLockPitch", 5);
  set(values, "cxpitch", 0);
  // Ticking by `set` does not open or close fields; this handler does, from the boxes as they now
  // stand.
  page.onCheck(context(&played), values);
  EXPECT_TRUE(values.at("cbShiftLockPitch").enabled);
  EXPECT_FALSE(values.at("txtpitch").enabled);
  EXPECT_TRUE(values.at("cbtypenote").enabled) << "the kind is never closed";
  ASSERT_TRUE(save(values, &played, effects));
  EXPECT_EQ(played.shiftlockpitch, 5);
  EXPECT_EQ(played.pitch, -1);
  EXPECT_EQ(played.velo, 100);
}

TEST_F(KeyboardPages, TheKeyboardsVelocityValuesGoBothWays) {
  hardware().veloamplifier = 120;
  hardware().veloduration = 300;
  PageValues values = open(computerKeyboardPage(), &hardware());
  EXPECT_EQ(values.at("cbvelo").number, 120);
  EXPECT_EQ(values.at("cbduree").number, 300);
  set(values, "cbvelo", 180);
  SaveEffects effects;
  // Just the velocity was changed, so the duration of 300 has to come through the save as it was.
  ASSERT_TRUE(save(values, &hardware(), effects));
  EXPECT_EQ(hardware().veloamplifier, 180);
  EXPECT_EQ(hardware().veloduration, 300);
}

TEST_F(KeyboardPages, ABalancesChannelShowsOneBasedAndZeroMeansAll) {
  struct Case {
    // A stored channel shows one higher, 3 as 4, except that -1 for all channels shows as -1.
    // Going back, a typed 1 becomes 0, while 0 and -1 both store -1.
    int stored, shown, typed, saved;
  } cases[] = {{-1, -1, 0, -1}, {-1, -1, -1, -1}, {3, 4, 1, 0}, {15, 16, 16, 15}, {0, 1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    BalanceRecord balance;
    balance.chan = c.stored;
    PageValues values = open(keyboardBalancePage(), &balance);
    EXPECT_EQ(values.at("chan").number, c.shown);
    set(values, "chan", c.typed);
    SaveEffects effects;
    ASSERT_TRUE(save(values, &balance, effects));
    EXPECT_EQ(balance.chan, c.saved);
    // This holds even where the stored channel ends up the same, as with 15 shown and typed as 16.
    EXPECT_TRUE(effects.hardwareChanged) << "the devices take it after a restart";
  }
}

TEST_F(KeyboardPages, ABalanceLearnsOnlyFromItsOwnPortAndChannel) {
  BalanceRecord balance;
  balance.chan = 2;
  // The page is opened for port 1, so notes from port 0 must pass it by. The record's channel 2 is
  // zero-based, like the channel of the notes.
  const PageValues values = open(keyboardBalancePage(), &balance, 1);
  // The rows build on each other: velocity 30 on key 60 sets its low mark and 100 its high mark,
  // so the last row finds 30 already there. Pitch 0 is not learnt even on the right port and
  // channel.
  struct Case {
    int device, channel, pitch, velocity;
    bool learnt;
  } cases[] = {
      {1, 2, 60, 30, true},  {1, 2, 60, 100, true}, {1, 2, 61, 64, true},  {0, 2, 62, 20, false},
      {1, 5, 63, 20, false}, {1, 2, 0, 20, false},  {1, 2, 60, 30, false},  // the same again changes nothing
  };
  // A note of another port finds this port's last note already learnt.
  lastInputNotePitch[1] = 90;
  lastInputNoteVelocity[1] = 10;
  lastInputNoteChannel[1] = 2;
  // Pitch and velocity were written without raising the count, so the page sees no new note.
  EXPECT_FALSE(page.onLearn(context(&balance, 1)));
  for (const Case& c : cases)
    EXPECT_EQ(play(&balance, c.device, c.channel, c.pitch, c.velocity, 1), c.learnt)
        << c.device << " " << c.channel << " " << c.pitch << " " << c.velocity;
  Drawing drawing = draw(&balance);
  // A mark of velocity v is drawn at y = 131 - v, so louder is higher: 30 gives 101 and 100 gives
  // 31. An untouched low mark of 1 gives 130.
  EXPECT_EQ(pointOf(drawing, 60, kLowMarkColour), 131 - 30);
  EXPECT_EQ(pointOf(drawing, 60, kHighMarkColour), 131 - 100);
  EXPECT_EQ(pointOf(drawing, 61, kHighMarkColour), 131 - 64) << "64 is a loud mark";
  EXPECT_EQ(pointOf(drawing, 62, kLowMarkColour), 130) << "another port's note";
  EXPECT_EQ(pointOf(drawing, 63, kLowMarkColour), 130) << "another channel's note";
  EXPECT_EQ(balance.minimum[60], 1) << "the record waits for OK";

  SaveEffects effects;
  // The values were filled before the notes were played, yet the save stores the learnt marks:
  // they come from the page, not from the controls.
  ASSERT_TRUE(save(values, &balance, effects, 1));
  EXPECT_EQ(balance.minimum[60], 30);
  EXPECT_EQ(balance.maximum[60], 100);
  EXPECT_EQ(balance.maximum[61], 64);

  // A balance of every channel hears them all.
  balance.chan = -1;
  // The channel is read from the record at each note, so the change to -1 works without opening
  // the page again.
  EXPECT_TRUE(play(&balance, 1, 9, 70, 10, 1));
}

TEST_F(KeyboardPages, AResetPutsEveryMarkBackAndCountsAsAChange) {
  BalanceRecord balance;
  balance.minimum[40] = 25;
  balance.maximum[90] = 99;
  PageValues values = open(keyboardBalancePage(), &balance);
  Drawing drawing = draw(&balance);
  EXPECT_EQ(pointOf(drawing, 40, kLowMarkColour), 131 - 25);
  EXPECT_EQ(pointOf(drawing, 90, kHighMarkColour), 131 - 99);
  // The result tells whether the button changed anything: a reset does, a redraw does not.
  EXPECT_TRUE(page.onButton(context(&balance), kResetBalanceButton, values));
  EXPECT_FALSE(page.onButton(context(&balance), kRedrawBalanceButton, values));
  drawing = draw(&balance);
  // After the reset the low mark is 1 and the high mark 126, drawn at 131 - 1 = 130 and 131 - 126
  // = 5. Keys 0 and 127 check both ends of the range.
  for (int key : {0, 40, 90, 127}) {
    EXPECT_EQ(pointOf(drawing, key, kLowMarkColour), 130) << key;
    EXPECT_EQ(pointOf(drawing, key, kHighMarkColour), 5) << key;
  }
  SaveEffects effects;
  // No control was touched, so the defaults can reach the record only from the marks the reset
  // left in the page.
  ASSERT_TRUE(save(values, &balance, effects));
  EXPECT_EQ(balance.minimum[40], 1);
  EXPECT_EQ(balance.maximum[90], 126);
}
}  // namespace

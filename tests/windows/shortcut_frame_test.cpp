// Computer keys held in a performance window play the hardware document's
// shortcut list; real key presses reach the monitor through its display.

#include "windows/shortcut_frame.h"

#include <gtest/gtest.h>

#include "tests/windows/performance_window_fixture.h"
#include "windows/monitor.h"

namespace {
// Checks which MIDI messages come out when computer keys go down and up in an open performance
// window. The fixture fills the hardware document's shortcut list in its constructor, and a test
// that needs other settings changes that document before open(). Keys then go in through play(),
// which simulates real presses, or sendKey(), which hands an event straight to the canvas. The
// messages are collected with takeSent() and compared as whole vectors, so their order and number
// count as much as their content.
constexpr int kChannel = 2;  // the fixture's default input channel

MidiMsg noteOn(int pitch, int velocity) { return makeMidiMsg(0x90 | kChannel, pitch, velocity); }
MidiMsg noteOff(int pitch) { return makeMidiMsg(0x80 | kChannel, pitch, 0); }

// Controller 123 once on each of the 16 channels, from 0 upwards. The vectors are compared element
// by element, so this order is part of what is expected.
std::vector<MidiMsg> allNotesOffMessages() {
  std::vector<MidiMsg> messages;
  for (int channel = 0; channel < 16; ++channel) messages.push_back(makeMidiMsg(0xB0 | channel, 123, 0));
  return messages;
}

std::vector<MidiMsg> joined(std::vector<MidiMsg> first, const std::vector<MidiMsg>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// A key pressed or released, with the modifiers the simulator holds
// around it.
struct Key {
  bool down;
  int code;
  int modifiers = wxMOD_NONE;
};
Key down(int code, int modifiers = wxMOD_NONE) { return {true, code, modifiers}; }
Key up(int code, int modifiers = wxMOD_NONE) { return {false, code, modifiers}; }

class ShortcutKeys : public PerformanceWindowTest<tavuClavier> {
 protected:
  ShortcutKeys() {
    struct Entry {
      int key, modifier, pitch, velo, shiftPitch, shiftVelo;
    };
    // The order matters: two tests reach the first Q entry through at(0), and the second W entry
    // must follow the first for the duplicate case. Modifier 4 is wxMOD_SHIFT and 1 is wxMOD_ALT,
    // so the A entry would play 70 on Alt-A if the list came first. An entry with pitch -1 sounds
    // no note: S and D only carry an offset, +12 on the pitch and -100 on the velocity.
    const Entry entries[] = {
        {'Q', 0, 60, 100, -999, -999}, {'Q', 4, 62, 100, -999, -999}, {'W', 0, 64, 90, -999, -999},
        {'W', 0, 65, 90, -999, -999},  {'A', 1, 70, 100, -999, -999}, {'S', 0, -1, 64, 12, -999},
        {'P', 0, 129, 64, -999, -999}, {'O', 0, 140, 64, -999, -999}, {'E', 0, 120, 100, -999, -999},
        {'D', 0, -1, 64, -999, -100},  {'1', 0, 49, 80, -999, -999},  {'2', 0, 50, 80, -999, -999},
        {'0', 0, 48, 80, -999, -999},
    };
    for (const Entry& entry : entries) {
      ShortcutRecord* shortcut = hardware().shortcuts.insert(nullptr, -1);
      *shortcut = {entry.key, entry.modifier, entry.pitch, entry.velo, entry.shiftPitch, entry.shiftVelo};
    }
  }

  // Each key is left to settle before the next, so that the window handles them one at a time and
  // in order. The return value holds what has been sent since the last collection, so a call whose
  // result is dropped also clears the way for the next comparison.
  std::vector<MidiMsg> play(const std::vector<Key>& keys) {
    for (const Key& key : keys) {
      if (key.down)
        simulator.KeyDown(key.code, key.modifiers);
      else
        simulator.KeyUp(key.code, key.modifiers);
      settle(20);
    }
    return takeSent();
  }

  // A key event as the toolkit makes it, for what the simulator cannot
  // press on this display.
  void sendKey(wxEventType type, int code, unsigned hardwareCode = 0) {
    // The toolkit gives letters in key-down and key-up events as capitals, so callers pass 'Q'
    // here where play() takes 'q'. ProcessEvent runs the handlers before it returns, so the
    // callers need no settle().
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.m_rawFlags = hardwareCode;
    window->canvas()->GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(ShortcutKeys, KeysPlayTheirShortcuts) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<MidiMsg> expected;
  } cases[] = {
      {"a key held down is one press", {down('q'), down('q'), down('q'), up('q')}, {noteOn(60, 100), noteOff(60)}},
      {"the later of two equal entries plays", {down('w'), up('w')}, {noteOn(65, 90), noteOff(65)}},
      {"a release ignores the modifiers",
       {down(WXK_SHIFT), down('q', wxMOD_SHIFT), up(WXK_SHIFT), up('q')},
       {noteOn(62, 100), noteOff(62)}},
      {"a shift lock moves the later notes", {down('s'), up('s'), down('q'), up('q')}, {noteOn(72, 100), noteOff(72)}},
      {"a shift lock waits for every key to go up",
       {down('q'), down('s'), up('s'), up('q'), down('w'), up('w')},
       {noteOn(60, 100), noteOff(60), noteOn(77, 90), noteOff(77)}},
      {"offsets clamp the pitch", {down('s'), up('s'), down('e'), up('e')}, {noteOn(127, 100), noteOff(127)}},
      {"offsets clamp the velocity to 0", {down('d'), up('d'), down('q'), up('q')}, {noteOn(60, 0), noteOff(60)}},
      {"a pedal", {down('p'), up('p')}, {makeMidiMsg(0xB2, 64, 127), makeMidiMsg(0xB2, 64, 0)}},
      {"a programme", {down('o'), up('o')}, {makeMidiMsg(0xC2, 5, 0)}},
      {"a release whose press went elsewhere", {up('q')}, {}},
      {"Alt-A wins over the list",
       {down('q'), up('q'), down('a', wxMOD_ALT), up('a', wxMOD_ALT)},
       joined({noteOn(60, 100), noteOff(60)}, allNotesOffMessages())},
  };
  // Every case starts in a new window. Close(true) forces the old one to go, where a plain Close()
  // would only hide it and keep its shift offsets: the +12 left by one case would turn the next
  // case's 60 into 72.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (window) window->Close(true);
    settle();
    open();
    EXPECT_EQ(play(c.keys), c.expected);
  }
}

TEST_F(ShortcutKeys, AltZAndAltRResetTheOutputs) {
  open();
  play({down('q'), up('q')});
  // The note played before has already been collected, so this vector holds only what Alt-Z sends:
  // first the 16 all-notes-off messages, then the controllers, with 121 on channel 0 at index 16.
  const std::vector<MidiMsg> channels = play({down('z', wxMOD_ALT), up('z', wxMOD_ALT)});
  ASSERT_GE(channels.size(), 32u);
  EXPECT_EQ(std::vector<MidiMsg>(channels.begin(), channels.begin() + 16), allNotesOffMessages());
  EXPECT_EQ(channels[16], makeMidiMsg(0xB0, 121, 0)) << "then the controllers";
  EXPECT_NE(std::find(channels.begin(), channels.end(), makeMidiMsg(0xBF, 7, 100)), channels.end()) << "volume";
  play({down('q'), up('q')});
  const std::vector<MidiMsg> controllers = play({down('r', wxMOD_ALT), up('r', wxMOD_ALT)});
  // Alt-R sends controller 121 on each channel and nothing else. An exact size shows that no
  // all-notes-off or volume message comes with it.
  ASSERT_EQ(controllers.size(), 16u);
  for (int channel = 0; channel < 16; ++channel) EXPECT_EQ(controllers[channel], makeMidiMsg(0xB0 | channel, 121, 0));
}

TEST_F(ShortcutKeys, TheFrenchDigitRowPlaysItsDigitsByHardwareCode) {
  open();
  // Unshifted, the French digit row sends its signs and accented letters;
  // the X hardware codes 10 to 19 name the keys '1' to '0'.
  struct Case {
    int code;
    unsigned hardwareCode;
    int pitch;
  } cases[] = {
      {'&', 10, 49}, {0xE9, 11, 50}, {0xE0, 19, 48}, {'+', 10, 49},  // the same key on a Czech layout
      {'&', 0, 49},  // without a hardware code, the stored table folds it
  };
  // A hardware code decides over the character: '&' and '+' with code 10 both play the '1' entry,
  // pitch 49. Code 19 is the '0' key, pitch 48, not a tenth digit above 49.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    sendKey(wxEVT_KEY_DOWN, c.code, c.hardwareCode);
    sendKey(wxEVT_KEY_UP, c.code, c.hardwareCode);
    EXPECT_EQ(takeSent(), (std::vector<MidiMsg>{noteOn(c.pitch, 80), noteOff(c.pitch)}));
  }
}

TEST_F(ShortcutKeys, TheVelocityAmplifierRaisesAHeldBackNote) {
  hardware().veloduration = 80;
  hardware().veloamplifier = 150;
  hardware().shortcuts.at(0)->velo = 60;
  open();
  // K and L have no entry in the list, yet each counts as a further press while Q is held back and
  // raises its velocity by the 150 percent amplifier: 60 becomes 90, then 135, which is cut to
  // 127.
  EXPECT_EQ(play({down('q'), down('k'), up('k'), down('l'), up('l')}), std::vector<MidiMsg>{}) << "held back";
  // The delay runs on the fake's clock, which play() and settle() leave alone. 79 stays just short
  // of the 80 in veloduration and the next step reaches it, so both sides of the limit are tested.
  fake->advance(79);
  settle();
  EXPECT_EQ(takeSent(), std::vector<MidiMsg>{});
  fake->advance(1);
  settle();
  EXPECT_EQ(takeSent(), std::vector<MidiMsg>{noteOn(60, 127)}) << "60, 90, 135 clamped";
  EXPECT_EQ(play({up('q')}), std::vector<MidiMsg>{noteOff(60)});
}

TEST_F(ShortcutKeys, AKeyReleasedBeforeTheAmplifierPlaysStopsItsNoteAfterIt) {
  hardware().veloduration = 80;
  hardware().shortcuts.at(0)->velo = 60;
  open();
  // The toolkit repeats a held key's key-down: no presses for the
  // amplifier either.
  for (int repeat = 0; repeat < 3; ++repeat) sendKey(wxEVT_KEY_DOWN, 'Q');
  // The release arrives while its note is still waiting. Sent at once, it would come before the
  // note-on and leave the note sounding, so both are expected together, in order, once the 80 have
  // passed.
  sendKey(wxEVT_KEY_UP, 'Q');
  EXPECT_EQ(takeSent(), std::vector<MidiMsg>{});
  fake->advance(80);
  settle();
  EXPECT_EQ(takeSent(), (std::vector<MidiMsg>{noteOn(60, 60), noteOff(60)}));
  // The next press is held back again, on its own.
  EXPECT_EQ(play({down('q'), up('q')}), std::vector<MidiMsg>{});
  fake->advance(80);
  settle();
  EXPECT_EQ(takeSent(), (std::vector<MidiMsg>{noteOn(60, 60), noteOff(60)}));
}

TEST_F(ShortcutKeys, ADoubleTapWithinTheAmplifierWindowReleasesBothNotes) {
  hardware().veloduration = 80;
  hardware().shortcuts.at(0)->velo = 60;
  open();
  // The first press is held back and its release waits for it; the second
  // is played at once, and so is its release.
  EXPECT_EQ(play({down('q'), up('q'), down('q'), up('q')}), (std::vector<MidiMsg>{noteOn(60, 60), noteOff(60)}));
  // Only the first press is still waiting here. Its pair comes out now, which makes two note-ons
  // and two note-offs for the two taps.
  fake->advance(80);
  settle();
  EXPECT_EQ(takeSent(), (std::vector<MidiMsg>{noteOn(60, 60), noteOff(60)}));
}

TEST_F(ShortcutKeys, ClosingOnlyHides) {
  open();
  play({down('s'), up('s')});
  // Without the force argument the window may refuse to close, and it hides instead. Once shown
  // again its canvas needs the focus back, since simulated keys go to the focused window. The S
  // offset set before closing still applies: 60 + 12 = 72.
  window->Close();
  settle();
  ASSERT_FALSE(window->IsShown());
  window->Show();
  window->canvas()->SetFocus();
  settle();
  EXPECT_EQ(play({down('q'), up('q')}), (std::vector<MidiMsg>{noteOn(72, 100), noteOff(72)})) << "its offsets kept";
}
}  // namespace

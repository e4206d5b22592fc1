// The monitor draws the traffic the pump hands it into its image, plays the
// keys clicked on its picture, and keeps a tuning's picture until a reset.

#include "windows/monitor.h"

#include <gtest/gtest.h>

#include "engine/interpreter/note_names.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/midi/channel_messages.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/performance_window_fixture.h"

namespace {
using Side = tavuClavier::Side;

// Red and yellow are the end and the middle of the velocity ramp. The summary cells use spring
// green for a single note and plain green for four.
const wxColour kRed(255, 0, 0);
const wxColour kYellow(255, 255, 0);
const wxColour kGrey(128, 128, 128);
const wxColour kSpringGreen(0, 255, 127);
const wxColour kGreen(0, 255, 0);

// Compares two images of the open window: the canvas image, which the show and mark calls draw
// into, and pictureCopy, the bare background. A cell whose pixel equals the background's is unlit.
// Clicks go the other way, from simulated mouse to MIDI messages collected by takeSent().
class Monitor : public PerformanceWindowTest<tavuClavier> {
 protected:
  // Reads the image in memory and not the screen, so a test can check a cell right after the call
  // that draws it. The point must lie inside the image.
  wxColour shown(wxPoint at) const {
    const wxImage& image = window->canvas()->image();
    return {image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)};
  }
  wxColour picture(wxPoint at) const {
    const wxImage& image = window->pictureCopy;
    return {image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y)};
  }
  // Leaves the button down, so that a test can look at the messages of the press before it calls
  // release().
  void click(int x, int y) {
    simulator.MouseMove(onScreen(x, y));
    settle(20);
    simulator.MouseDown();
    settle(20);
  }
  void release() {
    simulator.MouseUp();
    settle(20);
  }
};

TEST_F(Monitor, OpensOnTheDefaultPicture) {
  open();
  ASSERT_TRUE(window->pictureLoaded);
  EXPECT_EQ(window->canvas()->GetClientSize(), wxSize(905, 325));
  EXPECT_EQ(window->canvas()->image().GetSize(), wxSize(905, 325));
  for (wxPoint at : {wxPoint(0, 0), wxPoint(450, 160), wxPoint(904, 324)})
    EXPECT_EQ(shown(at), picture(at)) << at.x << "," << at.y;
  EXPECT_EQ(window->shownPicturePath, std::string(SORV_RESOURCES_DIR) + "/clavier.jpg");
}

TEST_F(Monitor, EntryPointsLightTheirCells) {
  struct Case {
    const char* name;
    std::function<void(tavuClavier&)> message;
    wxPoint cell;
    wxColour colour;
  } cases[] = {
      {"in note", [](tavuClavier& m) { m.showInNoteOn(60, 3, 127); }, tavuClavier::keyCell(Side::in, 60, 3), kRed},
      {"its channel", [](tavuClavier& m) { m.showInNoteOn(60, 3, 127); }, tavuClavier::channelCell(Side::in, 3),
       kSpringGreen},
      {"its pitch", [](tavuClavier& m) { m.showInNoteOn(60, 3, 127); }, tavuClavier::pitchSummaryCell(Side::in, 60),
       kSpringGreen},
      {"a middle velocity", [](tavuClavier& m) { m.showOutNoteOn(61, 0, 63); }, tavuClavier::keyCell(Side::out, 61, 0),
       kYellow},
      {"a soft note", [](tavuClavier& m) { m.showOutNoteOn(61, 15, 1); }, tavuClavier::keyCell(Side::out, 61, 15),
       wxColour(4, 255, 0)},
      {"a loud note", [](tavuClavier& m) { m.showInNoteOn(61, 15, 95); }, tavuClavier::keyCell(Side::in, 61, 15),
       wxColour(255, 129, 0)},
      {"a pedal most of the way down", [](tavuClavier& m) { m.showInPedal(64, 2, 100); },
       tavuClavier::pedalCell(Side::in, 2), wxColour(255, 109, 0)},
      {"four notes on a channel",
       [](tavuClavier& m) {
         // Brings the count of channel 5 to four, enough to change the summary cell's colour from
         // that of a single note.
         for (int pitch = 40; pitch < 44; ++pitch) m.showOutNoteOn(pitch, 5, 90);
       },
       tavuClavier::channelCell(Side::out, 5), kGreen},
      {"a pedal", [](tavuClavier& m) { m.showOutPedal(64, 7, 127); }, tavuClavier::pedalCell(Side::out, 7), kRed},
      {"a programme marks the column after the cell", [](tavuClavier& m) { m.showInProgram(5, 1); },
       tavuClavier::keyCell(Side::in, 6, 1) + wxPoint(6, 0), kRed},
      {"a mark", [](tavuClavier& m) { m.setKeyMarkIn(60, 2, 0x23); }, tavuClavier::keyCell(Side::in, 60, 2), kGrey},
      {"a mark of the out layer", [](tavuClavier& m) { m.setKeyMarkOut(60, 2, 0x23); },
       tavuClavier::keyCell(Side::out, 60, 2), kGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new window, so cells lit by the case before cannot make it pass.
    if (window) window->Close(true);
    settle();
    open();
    // If the picture already had the expected colour here, the check after the message would prove
    // nothing.
    ASSERT_NE(picture(c.cell), c.colour) << "the picture there already";
    c.message(*window);
    EXPECT_EQ(shown(c.cell), c.colour);
  }
}

TEST(VelocityColour, GoesFromGreenThroughYellowToRed) {
  struct Case {
    int value;
    wxColour colour;
  } cases[] = {
      {1, {4, 255, 0}},    {31, {125, 255, 0}}, {63, kYellow}, {64, kYellow},
      {95, {255, 129, 0}}, {126, {255, 4, 0}},  {127, kRed},   {200, kRed},
  };
  // The values fit two ramps of 63 steps. Up to 63 red rises: 31 * 255 / 63 gives 125. From 64
  // green falls: (127 - 95) * 255 / 63 gives 129. Above the maximum the colour stays red.
  for (const Case& c : cases) EXPECT_EQ(velocityColour(c.value, 127), c.colour) << c.value;
}

TEST_F(Monitor, AReleasedKeyShowsThePictureWhileItsChannelStillCounts) {
  open();
  const wxPoint key = tavuClavier::keyCell(Side::in, 60, 3);
  window->showInNoteOn(60, 3, 100);
  window->showInNoteOn(60, 3, 100);
  window->showInNoteOn(62, 3, 100);
  window->showInNoteOff(60, 3);
  // One release unlights the key although it was pressed twice and its count is still 1; the
  // summary cells follow the counts.
  EXPECT_EQ(shown(key), picture(key));
  EXPECT_EQ(window->inNoteCount[3][60], 1);
  EXPECT_EQ(shown(tavuClavier::pitchSummaryCell(Side::in, 60)), kSpringGreen);
  EXPECT_EQ(window->inChannelCount[3], 2);
  // Counts never go below 0, and values out of range are no message.
  for (int i = 0; i < 3; ++i) window->showInNoteOff(62, 3);
  // Pitch 128 and channel 16 are each one past the end. Had the second been counted, pitch 60
  // would end at 2 and not at 1.
  window->showInNoteOn(128, 3, 100);
  window->showInNoteOn(60, 16, 100);
  EXPECT_EQ(window->inPitchCount[62], 0);
  // The channel count drops with each release, matched or not: the three releases of 62 take it
  // from 2 to 0, while pitch 60 keeps its own 1.
  EXPECT_EQ(window->inChannelCount[3], 0);
  EXPECT_EQ(window->inPitchCount[60], 1);
}

TEST_F(Monitor, MarksOnTopOfNotes) {
  open();
  const wxPoint key = tavuClavier::keyCell(Side::in, 60, 2);
  window->showInNoteOn(60, 2, 127);
  window->setKeyMarkIn(60, 2, 0x23);  // sign 2, the V, in colour 2
  EXPECT_EQ(shown(key), kGrey);
  EXPECT_EQ(shown(key + wxPoint(1, 0)), kRed) << "the body under the mark";
  // Mark 0 removes the sign, and the note still held shows again beneath it.
  window->setKeyMarkIn(60, 2, 0);
  EXPECT_EQ(shown(key), kRed);
  // The high digit is the sign and the low digit is the colour plus one, so 0x83 is stored as sign
  // 8 and colour 2 even though nothing is drawn.
  window->setKeyMarkIn(60, 2, 0x83);  // sign 8 draws nothing
  EXPECT_EQ(shown(key), kRed);
  EXPECT_EQ(window->inMarkSign[2][60], 8);
  EXPECT_EQ(window->inMarkColour[2][60], 2);
}

TEST_F(Monitor, AllNotesOffWipesTheActivityOnceAndKeepsTheMarks) {
  open();
  window->showInNoteOn(60, 3, 127);
  window->showOutNoteOn(61, 4, 127);
  window->showOutPedal(64, 4, 127);
  window->showOutProgram(9, 4);
  window->setKeyMarkOut(70, 0, 0x11);
  // This call does the wiping: it puts the picture back over notes, pedals and programmes, then
  // draws the marks again.
  window->redrawIfDirty();
  for (wxPoint cell : {tavuClavier::keyCell(Side::in, 60, 3), tavuClavier::channelCell(Side::out, 4),
                       tavuClavier::pedalCell(Side::out, 4), tavuClavier::keyCell(Side::out, 10, 4) + wxPoint(6, 0)})
    EXPECT_EQ(shown(cell), picture(cell)) << cell.x << "," << cell.y;
  EXPECT_EQ(window->outProgram[4], -1);
  EXPECT_EQ(shown(tavuClavier::keyCell(Side::out, 70, 0)), wxColour(0, 0, 0)) << "sign 1 in colour 0 stays";
  // Nothing happened since: a second one leaves the image alone.
  const wxPoint spot(450, 160);
  // Plants a colour by hand that a second wipe would overwrite with the picture; its survival
  // shows that the wipe was skipped.
  window->canvas()->image().SetRGB(spot.x, spot.y, 1, 2, 3);
  window->redrawIfDirty();
  EXPECT_EQ(shown(spot), wxColour(1, 2, 3));
}

TEST_F(Monitor, ATuningsPictureStaysUntilAReset) {
  TempFolder folder;
  const std::string path = folder.file("blue.jpg");
  wxImage blue(905, 325);
  blue.SetRGB(wxRect(0, 0, 905, 325), 0, 0, 255);
  ASSERT_TRUE(blue.SaveFile(path, wxBITMAP_TYPE_JPEG));
  open();
  Tuning tuning;
  tuning.keyboardBitmap = path;
  tuning.keyboardText = "Tuning\nsecond line";
  tuning.keyboardX = 3;
  tuning.keyboardY = 5;
  applyTuning(&tuning, -1);
  // With false the tuning's picture and text are drawn; with true, further down, the default
  // picture returns and the text is cleared.
  window->redrawKeyboard(false);
  const wxPoint spot(450, 160);
  // JPEG is lossy, so the blue read back need not be exactly (0, 0, 255).
  auto isBlue = [](const wxColour& c) { return c.Blue() > 200 && c.Red() < 40 && c.Green() < 40; };
  EXPECT_TRUE(isBlue(shown(spot)));
  // Counts strongly red pixels in the area where the text is expected; the blue picture has none
  // of its own, so a count above 0 means that text was drawn.
  auto redPixels = [&] {
    int count = 0;
    for (int y = 35; y < 35 + 28; ++y)
      for (int x = 35; x < 200; ++x) count += shown({x, y}).Red() > 200 && shown({x, y}).Blue() < 100;
    return count;
  };
  EXPECT_GT(redPixels(), 0) << "the text";
  // Refresh() only marks the window for painting; Update() makes the paint happen now.
  window->Refresh();
  window->Update();
  settle();
  EXPECT_TRUE(isBlue(shown(spot))) << "a repaint keeps it";
  EXPECT_GT(redPixels(), 0);
  window->redrawKeyboard(true);
  EXPECT_FALSE(isBlue(shown(spot)));
  EXPECT_EQ(redPixels(), 0);
  EXPECT_EQ(keyboardPicture().text, "");
}

TEST_F(Monitor, APictureSmallerThanTheWindowLeavesTheGapsItDoesNotReach) {
  TempFolder folder;
  const std::string path = folder.file("small.jpg");
  wxImage blue(64, 64);
  blue.SetRGB(wxRect(0, 0, 64, 64), 0, 0, 255);
  ASSERT_TRUE(blue.SaveFile(path, wxBITMAP_TYPE_JPEG));
  open();
  // The gaps under channels 0 and 9: one on the small picture, one below it.
  const wxPoint inside(3, 7), below(3, 70);
  // Taken before the change because the 64-pixel picture has no row 70 to compare with: those
  // pixels must simply stay as they were.
  const wxColour belowBefore = shown(below);
  Tuning tuning;
  tuning.keyboardBitmap = path;
  applyTuning(&tuning, -1);
  window->redrawKeyboard(false);
  ASSERT_EQ(window->pictureCopy.GetSize(), wxSize(64, 64));
  EXPECT_EQ(shown(inside), picture(inside));
  EXPECT_EQ(shown(below), belowBefore);
}

TEST_F(Monitor, AMissingPictureIsReported) {
  open();
  Tuning tuning;
  tuning.keyboardBitmap = "/nowhere/picture.jpg";
  applyTuning(&tuning, -1);
  window->redrawKeyboard(false);
  // Exactly one line, so the failure is neither silent nor repeated.
  EXPECT_EQ(log.count(wxLOG_Message, "Erreur ouverture de l'image du clavier :  /nowhere/picture.jpg"), 1);
}

TEST_F(Monitor, ClicksPlayThePointedKey) {
  // Clicks in the MIDI rows have no height to give a velocity, so they use this one. On the
  // picture the velocity falls from 127 at y 119 to 1 at y 213, which makes 64 at the midpoint,
  // 166.
  const int defaultVelocity = currentSolution->user->params.vol.effective;
  struct Case {
    const char* name;
    int x, y;
    std::vector<MidiMsg> pressed;
    std::vector<MidiMsg> released;
  } cases[] = {
      {"the top of the picture", 14, 119, {makeMidiMsg(0x92, 1, 127)}, {makeMidiMsg(0x82, 1, 0)}},
      {"its middle", 70, 166, {makeMidiMsg(0x92, 9, 64)}, {makeMidiMsg(0x82, 9, 0)}},
      {"its bottom", 70, 213, {makeMidiMsg(0x92, 9, 1)}, {makeMidiMsg(0x82, 9, 0)}},
      {"a MIDI-in row", 434, 220, {makeMidiMsg(0x91, 61, defaultVelocity)}, {makeMidiMsg(0x81, 61, 0)}},
      {"a MIDI-out row", 434, 20, {makeMidiMsg(0x92, 61, defaultVelocity)}, {makeMidiMsg(0x82, 61, 0)}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    click(c.x, c.y);
    EXPECT_EQ(takeSent(), c.pressed);
    release();
    // takeSent() also empties the list, so this sees the release alone.
    EXPECT_EQ(takeSent(), c.released);
  }
  // The all-notes-off zone plays nothing.
  click(13, 166);
  release();
  std::vector<MidiMsg> allOff;
  // Controller 123 is All Notes Off, expected once per channel in ascending order, with nothing
  // added by the release.
  for (int channel = 0; channel < 16; ++channel) allOff.push_back(makeMidiMsg(0xB0 | channel, 123, 0));
  EXPECT_EQ(takeSent(), allOff);
}

TEST_F(Monitor, ANoteHeldOverTheEdgeStopsOnTheChannelItUsed) {
  setChannelExtension(3, 1);  // logical 3 on physical 3 and 4
  open();
  {
    std::lock_guard lock(engineMutex);
    sendNoteOnEntry(61, 100, 3, 0);  // the range's first channel is busy
  }
  // Drops the message of the setup note, so the next check sees only the click.
  takeSent();
  const int velocity = currentSolution->user->params.vol.effective;
  // Rows are 7 pixels high, so y 23 is two pixels into row 3, logical channel 3.
  click(434, 3 * 7 + 2);
  EXPECT_EQ(takeSent(), std::vector<MidiMsg>{makeMidiMsg(0x94, 61, velocity)});
  // The button goes up outside the window. The note-off must still be sent, and on physical
  // channel 4, where the note started, not on one worked out from the new position.
  simulator.MouseMove(onScreen(-40, -40));
  settle();
  release();
  EXPECT_EQ(takeSent(), std::vector<MidiMsg>{makeMidiMsg(0x84, 61, 0)});
}

TEST_F(Monitor, AClickOnAChannelWithoutRoomReleasesNothing) {
  setChannelExtension(0, 15);  // channel 0 takes all sixteen
  open();
  // Row 1 is logical channel 1, which has no physical channel left, so neither the press nor the
  // release may send.
  click(434, 1 * 7 + 2);
  release();
  EXPECT_EQ(takeSent(), std::vector<MidiMsg>{}) << "no message on channel -1";
}

TEST_F(Monitor, HoverNamesTheKeyAndARightClickSendsTheProgramme) {
  open();
  simulator.MouseMove(onScreen(21, 20));
  settle();
  EXPECT_EQ(statusMessage(), "Midi-out Programme 2 / Note " + formatNote(2, 0, 0, 0, false, false) + " / Canal 3");
  // With an offset of 0 the status names the programme by the number the right click sends, here
  // 1.
  currentSolution->user->offsetprog = 0;
  simulator.MouseMove(onScreen(22, 300));
  settle();
  // rfind with position 0 tests only how the text begins; the note and channel after it are left
  // open.
  EXPECT_EQ(statusMessage().rfind("Midi-in Programme 1 / ", 0), 0u) << statusMessage();
  simulator.MouseClick(wxMOUSE_BTN_RIGHT);
  settle();
  EXPECT_EQ(takeSent(), std::vector<MidiMsg>{makeMidiMsg(0xCC, 1, 0)}) << "row (300 - 213) / 7 = 12";
  simulator.MouseMove(onScreen(5, 20));
  settle();
  EXPECT_EQ(statusMessage(), "All note off");
}
}  // namespace

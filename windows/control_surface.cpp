/*
 * Turns joystick positions or mouse moves into MIDI messages and draws the current value on a pad.
 * A setup under the engine lock loads the plug-in and calibrates the axes. Each poll then either
 * hands raw readings to the plug-in, whose own messages are injected, or maps them and sends what
 * changed. The mouse takes the place of joystick 0 and uses a scale per pixel instead of a
 * calibration. Mapped joystick values and mouse values meet in sendAxisMessage, which also passes
 * the first two axes on to the cursor.
 */
#include "windows/control_surface.h"

#include <wx/thread.h>

#include <cmath>

#include "engine/audio/plugin_trust.h"
#include "engine/clock_thread.h"
#include "engine/engine_locks.h"
#include "engine/midi/midi_input.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"
#include "ui/translate.h"
#include "windows/loaded_hardware.h"
#include "windows/performance_canvas.h"

namespace {
// The setting types sendAxisMessage has a message for; one outside these, other than -1, sends
// nothing but can still move the cursor.
constexpr int kNoteToggle = 2, kControlChange = 4, kChannelPressure = 6, kPitchBend = 7;
// The range given to an absent axis, in its calibration as in the plug-in's words.
constexpr int kAbsentMin = -99999, kAbsentMax = 99999;
constexpr int kPadMargin = 10;
// 127 x 127: the highest bend the surface sends.
constexpr int kHighestBend = 16129;

// 64 without a solution. The pointer is copied first, so the test and the use see the same one.
int userVelocity() {
  TavuSolution* solution = currentSolution;
  return solution ? solution->user->params.vol.effective : 64;
}

// SetRGB wants a rectangle inside the image, and a square may stick out: the sent outline starts
// centred on (0, 0), so it spans -3 to 3.
void fillSquare(wxImage& image, const wxRect& square, const wxColour& colour) {
  const wxRect inside = square.Intersect(wxRect(image.GetSize()));
  if (!inside.IsEmpty()) image.SetRGB(inside, colour.Red(), colour.Green(), colour.Blue());
}

void outlineSquare(wxImage& image, const wxRect& square, const wxColour& colour) {
  for (const wxRect& side :
       {wxRect(square.x, square.y, square.width, 1), wxRect(square.x, square.GetBottom(), square.width, 1),
        wxRect(square.x, square.y, 1, square.height), wxRect(square.GetRight(), square.y, 1, square.height)})
    fillSquare(image, side, colour);
}

// The outline's one-pixel ring lies just outside the 5 x 5 cursor, so both stay visible when they
// share a centre.
wxRect outlineAt(wxPoint centre) { return {centre.x - 3, centre.y - 3, 7, 7}; }
wxRect cursorAt(wxPoint centre) { return {centre.x - 2, centre.y - 2, 5, 5}; }
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(tavuSouris, tavuRaccourci)
  EVT_MOTION(tavuSouris::onMouse)
  EVT_LEFT_DOWN(tavuSouris::onMouse)
  EVT_LEAVE_WINDOW(tavuSouris::onLeaveWindow)
wxEND_EVENT_TABLE()
    // clang-format on

    tavuSouris::tavuSouris(wxWindow* parent)
    : tavuRaccourci(parent) {
  for (auto& axes : mouseScale) axes.fill(1.0f);
  for (auto& axes : lastAxisValue) axes.fill(1);
  SetBackgroundColour(*wxBLACK);
  SetTitle(wxString::Format("%s / %s", tr("Sorvalinte"), tr("Surface")));
  createCanvas(GetClientSize(), *wxBLACK);
  // The scales come first: the drawing divides by them and bounds the cursor by the pad size they
  // store.
  canvas()->resized = [this] {
    computeMouseScales();
    drawCursor();
  };
}

tavuSouris::~tavuSouris() = default;

void tavuSouris::requestSetup() {
  // Polling asks again on every tick until the setup has run; only the first request is queued.
  if (setupRequested.exchange(true)) return;
  CallAfter([this] {
    // Cleared before the reload, so that a request made while it runs queues another one.
    setupRequested = false;
    reloadControlSurfaceLocked();
  });
}

void tavuSouris::reloadControlSurfaceLocked() {
  // The setup reads the window's size: never off the GUI thread.
  if (!wxThread::IsMain()) return requestSetup();
  // Keeps the clock thread's polling out while the plug-in and the calibration are replaced.
  lockEngineMutex();
  reloadSetup();
  setupLoaded = true;
  // Makes the following polls send each configured, usable axis even if its value is unchanged,
  // until clearJoystickResend is called.
  forceResend = true;
  unlockEngineMutex();
}

// The order matters: the plug-in is loaded before setUpJoystick writes presence and ranges into
// its data, and is initialised only after that.
void tavuSouris::reloadSetup() {
  const TavuMateriel* hardware = hardwareDocument();
  if (!hardware) return;
  plugin.unload();
  // Kept even when the library is refused or fails to load; otherwise pollJoysticks would see a
  // difference and request a setup on every tick.
  setupDll = hardware->joystickDll;
  // A library a document names runs only once the user has allowed it.
  if (!setupDll.empty() && mayOpenPlugin(setupDll)) plugin.load(wxString::FromUTF8(setupDll));
  for (int j = 0; j < kJoysticks; ++j) setUpJoystick(j, *hardware);
  computeMouseScales();
  tavuTimer* timer = clockThread;
  plugin.init(timer ? timer->clockPeriod() : 10);
}

void tavuSouris::setUpJoystick(int j, const TavuMateriel& hardware) {
  JoystickPluginData* data = plugin.data();
  const JoystickSource* joystick = joysticks[j].get();
  // Written before the early return, so the plug-in also learns that a joystick is missing.
  if (data) data->words[joystickWord(j)] = joystick ? 1 : 0;
  axisCount[j] = 0;
  if (!joystick) return;
  for (int a = 0; a < kAxes; ++a) {
    const AxisSettings settings = axisSettings(hardware, j, a);
    const bool onDevice = a < joystick->axisCount();
    // X and Y always; the rudder whenever the device has one.
    const bool present = a < 2 || (onDevice && (a == kAxes - 1 || settings.type != -1));
    axisPresent[j][a] = present;
    int low = kAbsentMin, high = kAbsentMax, rest = 0;
    if (present) {
      low = joystick->rawMin(a);
      high = joystick->rawMax(a);
      // Where the stick stands during the setup becomes the centre of its dead zone.
      rest = joystick->position(a);
      // One past the last present axis, not the number of them: with only X, Y and the rudder it
      // is 6, so loops up to it still test axisPresent.
      axisCount[j] = a + 1;
    }
    if (data) {
      data->words[axisWord(j, a) + kAxisPresent] = present ? 1 : 0;
      data->words[axisWord(j, a) + kAxisRawMin] = low;
      data->words[axisWord(j, a) + kAxisRawMax] = high;
    }
    calibration[j][a] = axisCalibration(settings, low, high, rest);
  }
}

void tavuSouris::computeMouseScales() {
  const TavuMateriel* hardware = hardwareDocument();
  const wxSize pad = canvas()->GetClientSize();
  padWidth = pad.x;
  padHeight = pad.y;
  if (!hardware) return;
  for (int j = 0; j < kJoysticks; ++j)
    for (int a = 0; a < 2; ++a) {
      const AxisSettings settings = axisSettings(*hardware, j, a);
      const int size = a == 0 ? padWidth : padHeight;
      // Output steps per pixel between the margins: 0 to 127 over a pad of 274 pixels gives 127 /
      // 254 = 0.5. Zero means no usable scale, and both the mouse and the cursor leave such an
      // axis alone.
      mouseScale[j][a] = size > 2 * kPadMargin
                             ? static_cast<float>(settings.maxdata2 - settings.mindata2) / (size - 2 * kPadMargin)
                             : 0.0f;
    }
}

int tavuSouris::mapAxisValue(int raw, int j, int a) const {
  const TavuMateriel* hardware = hardwareDocument();
  // The leading :: is needed: inside the class, the member of the same name hides the free
  // function.
  return ::mapAxisValue(raw, calibration[j][a], hardware ? axisSettings(*hardware, j, a) : AxisSettings{});
}

void tavuSouris::pollJoysticks() {
  const TavuMateriel* hardware = hardwareDocument();
  if (!hardware) return;
  // The setup reads the window: the GUI thread runs it, and the joysticks
  // wait for it.
  if (!setupLoaded || setupDll != hardware->joystickDll) return requestSetup();
  for (int j = 0; j < kJoysticks; ++j)
    if (joysticks[j]) pollJoystick(j, *hardware);
  // After both joysticks, so the plug-in sees this tick's readings of each. It runs even when no
  // joystick is open.
  plugin.tick([](MidiMsg msg) { injectMidiMessage(msg); });
}

void tavuSouris::pollJoystick(int j, const TavuMateriel& hardware) {
  const JoystickSource& joystick = *joysticks[j];
  const int buttons = joystick.buttons();
  const int velocityAxis = hardware.joyVeloAxis[j];
  // Only axes that the plug-in, a setting or the button velocity uses are read from the device;
  // the others stay 0.
  std::array<int, kAxes> raw{};
  for (int a = 0; a < axisCount[j]; ++a)
    if (axisPresent[j][a] && (plugin.loaded() || axisSettings(hardware, j, a).type != -1 || a == velocityAxis))
      raw[a] = joystick.position(a);
  // A loaded plug-in replaces the mapping below entirely: it gets the raw readings, and nothing is
  // sent from here.
  if (JoystickPluginData* data = plugin.data()) {
    for (int a = 0; a < axisCount[j]; ++a)
      if (axisPresent[j][a]) data->words[axisWord(j, a) + kAxisRawValue] = raw[a];
    data->words[buttonsWord(j)] = buttons;
    return;
  }
  bool buttonOnePressed = false;
  if (buttons != previousButtons[j]) {
    // The velocity axis may be unset, absent or without a range; -1 then makes sendButtonNotes
    // fall back on the user's velocity.
    const bool velocityRead = velocityAxis >= 0 && velocityAxis < axisCount[j] && axisPresent[j][velocityAxis] &&
                              calibration[j][velocityAxis].usable;
    sendButtonNotes(buttons, previousButtons[j], j,
                    velocityRead ? mapAxisValue(raw[velocityAxis], j, velocityAxis) : -1);
    buttonOnePressed = (buttons & 1) && !(previousButtons[j] & 1);
    // Updated last, because the notes and the press test above compare against the old state.
    previousButtons[j] = buttons;
  }
  const bool gate = (buttons & 1) || forceResend;
  for (int a = 0; a < axisCount[j]; ++a) {
    const AxisSettings settings = axisSettings(hardware, j, a);
    if (!axisPresent[j][a] || settings.type == -1 || !calibration[j][a].usable) continue;
    const int value = mapAxisValue(raw[a], j, a);
    // Values held back while button 1 was up are already recorded as last values, so pressing it
    // must send them even though they have not changed.
    if (value == lastAxisValue[j][a] && !buttonOnePressed && !forceResend) continue;
    sendAxisMessage(j, a, value, !settings.button0 || gate);
    lastAxisValue[j][a] = value;
  }
}

// With send false no new value goes out, but a sounding toggle note is released and the cursor
// still moves.
void tavuSouris::sendAxisMessage(int j, int a, int value, bool send) {
  const TavuMateriel* hardware = hardwareDocument();
  if (!hardware) return;
  const AxisSettings settings = axisSettings(*hardware, j, a);
  if (settings.type == -1) return;
  // -1 stands for the document's default channel. The bounds keep the number inside the low four
  // bits of the status byte.
  const int channel = clampInt(settings.chan == -1 ? hardware->defaultout : settings.chan, 0, 15);
  const int data1 = clampInt(settings.data1, 0, 127);
  const int data2 = clampInt(value, 0, 127);
  std::uint8_t& noteOn = noteOnState[j][a];
  switch (settings.type) {
    case kNoteToggle:
      // One note-on when the gate opens and one note-off when it closes; moving the axis in
      // between sends nothing more.
      if (send && !noteOn) {
        injectMidiMessage(makeMidiMsg(0x90 | channel, data1, data2));
        noteOn = 1;
      } else if (!send && noteOn) {
        injectMidiMessage(makeMidiMsg(0x80 | channel, data1, data2));
        noteOn = 0;
      }
      break;
    case kControlChange:
      if (send) injectMidiMessage(makeMidiMsg(0xB0 | channel, data1, data2));
      break;
    case kChannelPressure:
      // Channel pressure carries a single data byte, so the value goes first and the second stays
      // 0.
      if (send) injectMidiMessage(makeMidiMsg(0xD0 | channel, data2, 0));
      break;
    case kPitchBend:
      if (send) {
        // Starts from the full value, not data2, which stops at 127. The low seven bits go first:
        // 8192 is sent as 0 and 64, the highest bend as 1 and 126.
        const int bend = clampInt(value, 0, kHighestBend);
        injectMidiMessage(makeMidiMsg(0xE0 | channel, bend & 0x7F, bend >> 7));
      }
      break;
    default:
      break;
  }
  if (j == 0 && a < 2) noteCursorValue(a, value, send);
}

void tavuSouris::sendButtonNotes(int buttons, int previous, int j, int velocity) {
  const TavuMateriel* hardware = hardwareDocument();
  if (!hardware) return;
  const int velocityAxis = hardware->joyVeloAxis[j];
  // The notes share the velocity axis's channel; without such an axis they take the default one.
  const int axisChannel = velocityAxis >= 0 && velocityAxis < kAxes ? hardware->joyChan[kAxes * j + velocityAxis] : -1;
  const int channel = clampInt(axisChannel == -1 ? hardware->defaultin : axisChannel, 0, 15);
  // At least 1, since a note-on with velocity 0 counts as a note-off in MIDI.
  const int noteVelocity = clampInt(velocity == -1 ? userVelocity() : velocity, 1, 127);
  // Button 1 gates the axes; buttons 2 to 20 play notes 1 to 19.
  for (int bit = 1; bit <= 19; ++bit) {
    const int mask = 1 << bit;
    // Only changed buttons play: going from 2 to 6 changes bit 2 alone and starts note 2.
    if ((buttons & mask) == (previous & mask)) continue;
    const int status = (buttons & mask) ? 0x90 : 0x80;
    injectMidiMessage(makeMidiMsg(status | channel, bit, noteVelocity));
  }
}

void tavuSouris::noteCursorValue(int a, int value, bool sent) {
  cursorValue[a] = value;
  if (sent) sentCursorValue[a] = value;
  if (wxThread::IsMain()) return drawCursor();
  // Several values arriving before the GUI thread gets round to drawing share one redraw, which
  // shows the latest.
  if (!cursorRedrawQueued.exchange(true))
    CallAfter([this] {
      // Cleared before drawing, so a value that arrives meanwhile gets a redraw of its own.
      cursorRedrawQueued = false;
      drawCursor();
    });
}

void tavuSouris::drawCursor() {
  const TavuMateriel* hardware = hardwareDocument();
  if (!hardware) return;
  // A value without a scale leaves its coordinate where it was.
  auto pixel = [&](int a, int value, int current) {
    const float scale = mouseScale[0][a];
    if (value == INT_MIN || scale == 0.0f) return current;
    const int size = a == 0 ? padWidth : padHeight;
    // The reverse of the mouse mapping: at scale 0.5 and minimum 0, value 64 lies at 128 + 10 =
    // pixel 138.
    const int offset = static_cast<int>((value - axisSettings(*hardware, 0, a).mindata2) / scale);
    return clampInt(offset + kPadMargin, kPadMargin, size - kPadMargin);
  };
  wxImage& image = canvas()->image();
  const wxColour background = GetBackgroundColour();
  // Taken before the positions change: these areas are erased now and shown again at the end.
  const wxRect erased[] = {outlineAt(sentCursorPosition), cursorAt(cursorPosition)};
  for (const wxRect& square : erased) fillSquare(image, square, background);
  cursorPosition = {pixel(0, cursorValue[0], cursorPosition.x), pixel(1, cursorValue[1], cursorPosition.y)};
  sentCursorPosition = {pixel(0, sentCursorValue[0], sentCursorPosition.x),
                        pixel(1, sentCursorValue[1], sentCursorPosition.y)};
  // The sent position starts at 0, left of the margin, so no outline appears until a first X value
  // is sent.
  if (sentCursorPosition.x >= kPadMargin) outlineSquare(image, outlineAt(sentCursorPosition), *wxRED);
  if (cursorPosition.x >= kPadMargin) fillSquare(image, cursorAt(cursorPosition), *wxWHITE);
  for (const wxRect& square : erased) canvas()->showArea(square);
  canvas()->showArea(outlineAt(sentCursorPosition));
  canvas()->showArea(cursorAt(cursorPosition));
}

void tavuSouris::onMouse(wxMouseEvent& event) {
  event.Skip();
  const TavuMateriel* hardware = hardwareDocument();
  if (!hardware || joysticks[0]) return;
  // When the mutex is taken the event is dropped, so the GUI thread does not wait.
  std::unique_lock busy(surfaceMutex, std::try_to_lock);
  if (!busy) return;
  const bool pressed = event.ButtonDown() || event.LeftIsDown();
  for (int a = 0; a < 2; ++a) {
    const AxisSettings settings = axisSettings(*hardware, 0, a);
    if (settings.type == -1 || mouseScale[0][a] == 0.0f) continue;
    const int pixel = a == 0 ? event.GetX() : event.GetY();
    // Pixel 138 at scale 0.5 gives 64. Pixels in the margins fall outside the output range and are
    // bounded to its ends.
    const int value =
        clampToOutputs(static_cast<int>(mouseScale[0][a] * (pixel - kPadMargin)) + settings.mindata2, settings);
    if (value == lastAxisValue[0][a] && !pressed) continue;
    // Moving without a button held only shows the value; pressing or dragging sends it.
    sendAxisMessage(0, a, value, pressed);
    lastAxisValue[0][a] = value;
  }
}

void tavuSouris::onLeaveWindow(wxMouseEvent& event) {
  event.Skip();
  for (int field = 0; field < 6; ++field) SetStatusText(wxEmptyString, field);
}

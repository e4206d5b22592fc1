// The control surface played as the engine plays it: joysticks polled
// through the clock thread's entry, the mouse moved over the window, and
// what the surface gives itself as input read back on output port 0.

#include "windows/control_surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/performance_windows.h"
#include "engine/audio/plugin_trust.h"
#include "engine/clock_thread.h"
#include "engine/neighbours.h"
#include "tests/windows/performance_window_fixture.h"

namespace {
using Messages = std::vector<MidiMsg>;

// The two defaults differ so that a message's channel tells which one was used: a controller on
// the default output starts with 0xB3, a button's note on the default input with 0x92.
constexpr int kDefaultIn = 2;  // the fixture's
constexpr int kDefaultOut = 3;
constexpr int kUserVelocity = 90;

MidiMsg msg(int status, int data1, int data2) { return makeMidiMsg(status, data1, data2); }

// Settings for one axis in the order the tables below use. The neutral value and dead zone keep
// the defaults of AxisSettings.
AxisSettings axis(int type, int chan, int data1, int mindata2 = 0, int maxdata2 = 127, bool button0 = false) {
  AxisSettings s;
  s.type = type;
  s.chan = chan;
  s.data1 = data1;
  s.mindata2 = mindata2;
  s.maxdata2 = maxdata2;
  s.button0 = button0;
  return s;
}

// Every axis spans 0-127, so that an axis set to 0-127 plays its raw
// position. The clock thread reads it while the test moves it.
class FakeJoystick final : public JoystickSource {
 public:
  explicit FakeJoystick(int axes) : axes_(axes) {}
  int axisCount() const override { return axes_; }
  int rawMin(int) const override { return 0; }
  int rawMax(int) const override { return 127; }
  // Any axis below kAxes can be read, even one beyond axisCount(), because the array has its full
  // size whatever number of axes is claimed.
  int position(int a) const override { return positions[a]; }
  int buttons() const override { return pressed; }

  // Atomic because a test writes them on its own thread while a poll may read them on another. All
  // start at 0 with no button pressed.
  std::array<std::atomic<int>, tavuSouris::kAxes> positions{};
  std::atomic<int> pressed{0};

 private:
  const int axes_;
};

// Runs a real window against fake joysticks. A test sets the axes, opens the surface, plugs in
// joysticks, then polls or moves the mouse and compares what was sent. The settings and the
// engine's neighbours are shared state, so the constructor puts both into a known condition.
class ControlSurface : public PerformanceWindowTest<tavuSouris> {
 protected:
  // 127 pixels between the pad's margins: one step of 0-127 per pixel.
  static constexpr int kPad = 147;

  // The current neighbours are saved before anything changes, and the surface's services go into a
  // copy, which leaves the saved set fit to be put back.
  ControlSurface() : saved_(neighbours()) {
    for (int j = 0; j < tavuSouris::kJoysticks; ++j)
      for (int a = 0; a < tavuSouris::kAxes; ++a) setAxis(j, a, AxisSettings{});
    // Axis 5 sets the button velocity on both joysticks. Most tests plug in fewer than six axes,
    // so their buttons fall back on the user's velocity.
    hardware().joyVeloAxis = {5, 5};
    hardware().joystickDll.clear();
    hardware().defaultout = kDefaultOut;
    user().params.vol.effective = kUserVelocity;
    Neighbours withSurface = saved_;
    addControlSurfaceServices(withSurface.windows);
    installNeighbours(withSurface);
  }
  // The engine lets go of the window first, so that no poll can reach it while the fixture is
  // taken down.
  ~ControlSurface() override {
    forgetSurface();
    installNeighbours(saved_);
  }

  void setAxis(int j, int a, const AxisSettings& s) {
    // One flat index for all the arrays: axis 3 of joystick 1 is entry kAxes + 3.
    const int i = tavuSouris::kAxes * j + a;
    TavuMateriel& hw = hardware();
    hw.joyType[i] = s.type;
    hw.joyChan[i] = s.chan;
    hw.joyData1[i] = s.data1;
    hw.joyMinData2[i] = s.mindata2;
    hw.joyMaxData2[i] = s.maxdata2;
    hw.joyNeutreData2[i] = s.neutredata2;
    hw.joyStabiliteData2[i] = s.stabilitedata2;
    hw.joyButton0[i] = s.button0 ? 1 : 0;
  }

  // A new window, published as the engine's surface, its pad kPad square.
  // The hardware settings read at the setup and at a resize must be in
  // place before.
  tavuSouris& openSurface() {
    // The old window is withdrawn from the engine before it closes, and the event loop runs once
    // more before a new one opens. In the other order a poll could use a window that is going
    // away.
    forgetSurface();
    if (window) window->Close(true);
    window = nullptr;
    settle();
    open();
    window->SetClientSize(kPad, kPad);
    // The canvas gets its new size through events, so this runs the loop until it has, and gives
    // up after 100 rounds. The check below then reports the size it stopped at.
    for (int i = 0; i < 100 && window->canvas()->GetClientSize() != wxSize(kPad, kPad); ++i) settle(10);
    EXPECT_EQ(window->canvas()->GetClientSize(), wxSize(kPad, kPad));
    settle();
    // Drops whatever opening and resizing sent, so that a test compares only messages it caused
    // itself.
    takeSent();
    // Publishing comes last and under the engine's mutex: a poll finds either no surface or one
    // that is fully set up.
    std::lock_guard lock(engineMutex);
    controlSurfaceWindow = window;
    return *window;
  }

  FakeJoystick& plug(int j, int axes) {
    auto joystick = std::make_unique<FakeJoystick>(axes);
    // Taken before the move. The window then owns the joystick, and the reference holds only as
    // long as that window keeps it, so a test needs a new plug() after each openSurface().
    FakeJoystick& plugged = *joystick;
    std::lock_guard lock(engineMutex);
    window->joysticks[j] = std::move(joystick);
    return plugged;
  }

  // One clock period's joystick work, as the clock thread runs it.
  Messages tick() {
    clockTickJoysticks();
    return takeSent();
  }

  // The first poll only asks the GUI thread for the setup; returns what the
  // poll after it, which resends every axis, played.
  Messages startPolling() {
    // The poll runs first so that the request is queued, then settle() lets the GUI thread carry
    // it out. Swapping them would leave the second poll without a setup.
    EXPECT_EQ(tick(), Messages{}) << "a poll before the setup";
    settle();
    return tick();
  }

  wxColour pixel(int x, int y) {
    // Reads the canvas's own image rather than the screen, so a change shows here as soon as it is
    // drawn, painted or not.
    const wxImage& image = window->canvas()->image();
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
  }

  // Simulated input arrives through the event loop, so the messages are collected only after it
  // has run. One call returns everything its action caused.
  Messages mouse(const std::function<void()>& action) {
    action();
    settle(60);
    return takeSent();
  }

 private:
  void forgetSurface() {
    std::lock_guard lock(engineMutex);
    controlSurfaceWindow = nullptr;
  }

  Neighbours saved_;
};

TEST_F(ControlSurface, EachAxisTypePlaysItsMessage) {
  struct Case {
    const char* name;
    int j, a;
    AxisSettings settings;
    int raw;
    // A bend carries 14 bits, the low seven first. Its top, 127 × 127 = 16129, is sent as 1 and
    // 126. At raw 1 of 127 a range of 20000 gives 157, sent as 29 and 1. Channel pressure has a
    // single data byte, so its value stands first and the axis's data1 of 50 is unused.
    Messages expected;
  } cases[] = {
      {"a controller on its channel", 0, 2, axis(4, 5, 7), 100, {msg(0xB5, 7, 100)}},
      {"channel -1 is the default output", 0, 2, axis(4, -1, 7), 100, {msg(0xB0 | kDefaultOut, 7, 100)}},
      {"channel 16 is channel 15", 0, 2, axis(4, 16, 7), 100, {msg(0xBF, 7, 100)}},
      {"data1 beyond 127", 0, 2, axis(4, 0, 300), 5, {msg(0xB0, 127, 5)}},
      {"a value beyond 127", 0, 2, axis(4, 0, 7, 0, 300), 127, {msg(0xB0, 7, 127)}},
      {"channel pressure", 0, 2, axis(6, 1, 50), 90, {msg(0xD1, 90, 0)}},
      {"a bend never above 127 x 127", 0, 2, axis(7, 2, 0, 0, 20000), 127, {msg(0xE2, 16129 & 0x7F, 16129 >> 7)}},
      {"a bend's low bits", 0, 2, axis(7, 2, 0, 0, 20000), 1, {msg(0xE2, 157 & 0x7F, 157 >> 7)}},
      {"a bend never below 0", 0, 2, axis(7, 2, 0, -100, 127), 0, {msg(0xE2, 0, 0)}},
      {"a note toggle turns its note on", 0, 2, axis(2, 4, 60), 80, {msg(0x94, 60, 80)}},
      {"joystick 1's own settings", 1, 3, axis(4, 6, 10), 20, {msg(0xB6, 10, 20)}},
      {"type 0 sends nothing", 0, 2, axis(0, 0, 7), 100, {}},
      {"type 1 sends nothing", 0, 2, axis(1, 0, 7), 100, {}},
      {"type 3 sends nothing", 0, 2, axis(3, 0, 7), 100, {}},
      {"type 5 sends nothing", 0, 2, axis(5, 0, 7), 100, {}},
      {"type 8 sends nothing", 0, 2, axis(8, 0, 7), 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setAxis(c.j, c.a, c.settings);
    openSurface();
    // Joystick and position are in place before the first poll, since the resend after the setup
    // plays the position it finds.
    plug(c.j, tavuSouris::kAxes).positions[c.a] = c.raw;
    EXPECT_EQ(startPolling(), c.expected);
    EXPECT_EQ(tick(), Messages{}) << "nothing moved since";
    // The settings outlive the window, so the axis is cleared or it would play in the next case
    // too.
    setAxis(c.j, c.a, AxisSettings{});
  }
}

TEST_F(ControlSurface, ButtonOneGatesItsAxesAndResendsEveryAxis) {
  // Axes 0 and 2 need button 1 held, while axis 1 plays freely beside them as the comparison.
  setAxis(0, 0, axis(4, 0, 20, 0, 127, true));
  setAxis(0, 1, axis(4, 0, 21));
  setAxis(0, 2, axis(2, 0, 60, 0, 127, true));
  openSurface();
  FakeJoystick& joystick = plug(0, 3);
  joystick.positions[0] = 10;
  joystick.positions[1] = 11;
  joystick.positions[2] = 12;
  EXPECT_EQ(startPolling(), (Messages{msg(0xB0, 20, 10), msg(0xB0, 21, 11), msg(0x90, 60, 12)}))
      << "the setup's resend plays even the gated axes";

  // The steps share one joystick and build on each other, so their order matters. X moves from 10
  // to 30 unheard while button 1 is up; pressing the button later plays that 30. The toggle is on
  // from the setup, so its first movement with the button up sends a note off, and further ones
  // send nothing until a press turns it on again.
  struct Step {
    const char* name;
    int x, y, z, buttons;
    Messages expected;
  } steps[] = {
      {"released, only the ungated axis plays", 30, 31, 12, 0, {msg(0xB0, 21, 31)}},
      {"released, the toggle turns its note off", 30, 31, 40, 0, {msg(0x80, 60, 40)}},
      {"an off toggle stays off", 30, 31, 41, 0, {}},
      {"button 1 resends every axis", 30, 31, 41, 1, {msg(0xB0, 20, 30), msg(0xB0, 21, 31), msg(0x90, 60, 41)}},
      {"held with nothing moved", 30, 31, 41, 1, {}},
      {"held, a gated axis plays", 50, 31, 41, 1, {msg(0xB0, 20, 50)}},
      {"its release plays nothing", 50, 31, 41, 0, {}},
      {"released again, the gated controller is quiet", 60, 31, 41, 0, {}},
      {"and the toggle turns off", 60, 31, 70, 0, {msg(0x80, 60, 70)}},
  };
  // All positions are set before the poll, so a step counts as one simultaneous movement, and its
  // messages come in axis order.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    joystick.positions[0] = step.x;
    joystick.positions[1] = step.y;
    joystick.positions[2] = step.z;
    joystick.pressed = step.buttons;
    EXPECT_EQ(tick(), step.expected);
  }
}

TEST_F(ControlSurface, ButtonsTwoToTwentyPlayNotes) {
  struct Press {
    int buttons;
    Messages expected;
  };
  struct Case {
    const char* name;
    // `axes` is how many the joystick claims. With 2 axes and velocity axis 5 that axis isn't
    // there and the user's velocity counts, though its channel setting still applies.
    int j, axes, velocityAxis, velocityChan, velocityMax, velocityRaw, userVelocity;
    // Bit n of the mask plays note n, for n from 1 to 19. 0b1010 has bits 1 and 3 set; going on to
    // 1 << 19 ends notes 1 and 3 and starts note 19 in the same poll. Velocities are kept at 1 or
    // more, because a MIDI note on with velocity 0 means note off.
    std::vector<Press> presses;
  } cases[] = {
      {"button 2 is note 1 at the user's velocity, on the velocity axis's channel",
       0,
       2,
       5,
       4,
       127,
       0,
       kUserVelocity,
       {{2, {msg(0x94, 1, kUserVelocity)}}, {0, {msg(0x84, 1, kUserVelocity)}}}},
      {"several buttons change at once",
       0,
       2,
       5,
       4,
       127,
       0,
       kUserVelocity,
       {{0b1010, {msg(0x94, 1, kUserVelocity), msg(0x94, 3, kUserVelocity)}},
        {1 << 19, {msg(0x84, 1, kUserVelocity), msg(0x84, 3, kUserVelocity), msg(0x94, 19, kUserVelocity)}}}},
      {"buttons 1 and 21 play nothing", 0, 2, 5, 4, 127, 0, kUserVelocity, {{1 | 1 << 20, {}}, {0, {}}}},
      {"a velocity of 0 is 1", 0, 2, 5, 0, 127, 0, 0, {{2, {msg(0x90, 1, 1)}}}},
      {"the velocity axis sets the velocity", 0, 6, 5, 4, 127, 33, kUserVelocity, {{2, {msg(0x94, 1, 33)}}}},
      {"the velocity axis at 0 gives 1", 0, 6, 5, 4, 127, 0, kUserVelocity, {{2, {msg(0x94, 1, 1)}}}},
      {"the velocity axis beyond 127", 0, 6, 5, 4, 300, 127, kUserVelocity, {{2, {msg(0x94, 1, 127)}}}},
      {"channel -1 is the default input",
       0,
       2,
       5,
       -1,
       127,
       0,
       kUserVelocity,
       {{2, {msg(0x90 | kDefaultIn, 1, kUserVelocity)}}}},
      {"channel 16 is 15", 0, 2, 5, 16, 127, 0, kUserVelocity, {{2, {msg(0x9F, 1, kUserVelocity)}}}},
      {"joystick 1 reads its own velocity axis", 1, 2, 0, 7, 127, 44, kUserVelocity, {{2, {msg(0x97, 1, 44)}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TavuMateriel& hw = hardware();
    hw.joyVeloAxis = {5, 5};
    // Puts back what the previous row changed on either joystick before this row's own values go
    // in.
    hw.joyChan.fill(0);
    hw.joyMaxData2.fill(127);
    hw.joyVeloAxis[c.j] = c.velocityAxis;
    hw.joyChan[tavuSouris::kAxes * c.j + c.velocityAxis] = c.velocityChan;
    hw.joyMaxData2[tavuSouris::kAxes * c.j + c.velocityAxis] = c.velocityMax;
    user().params.vol.effective = c.userVelocity;
    openSurface();
    FakeJoystick& joystick = plug(c.j, c.axes);
    joystick.positions[c.velocityAxis] = c.velocityRaw;
    // No axis has a type here, so the resend is silent and the checks below see button notes
    // alone.
    EXPECT_EQ(startPolling(), Messages{});
    for (const Press& press : c.presses) {
      SCOPED_TRACE(testing::Message() << "buttons " << press.buttons);
      joystick.pressed = press.buttons;
      EXPECT_EQ(tick(), press.expected);
    }
  }
}

TEST_F(ControlSurface, TheMousePlaysJoystickZerosFirstAxesUnlessItIsThere) {
  setAxis(0, 0, axis(4, 1, 10));
  setAxis(0, 1, axis(4, 1, 11));
  // The pad has a margin of 10 pixels on each side, 147 = 10 + 127 + 10, so the pixel 40, 70 plays
  // 30 and 60.
  const Messages pressedAt40x70 = {msg(0xB1, 10, 30), msg(0xB1, 11, 60)};
  const Messages draggedTo50 = {msg(0xB1, 10, 40), msg(0xB1, 11, 60)};
  // Only X moves, from 30 to 40, yet Y's unchanged 60 is expected again: a drag doesn't filter out
  // values already sent.
  struct Case {
    const char* name;
    int plugged;  // -1: none
    Messages pressed, dragged;
  } cases[] = {
      {"without a joystick", -1, pressedAt40x70, draggedTo50},
      {"with joystick 1 alone", 1, pressedAt40x70, draggedTo50},
      {"with joystick 0", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openSurface();
    if (c.plugged >= 0) plug(c.plugged, 2);
    EXPECT_EQ(mouse([&] { simulator.MouseMove(onScreen(40, 70)); }), Messages{}) << "a move without a button";
    // The press carries no position of its own; it plays where the move before it left the
    // pointer.
    EXPECT_EQ(mouse([&] { simulator.MouseDown(); }), c.pressed);
    EXPECT_EQ(mouse([&] { simulator.MouseMove(onScreen(50, 70)); }), c.dragged) << "a drag resends both";
    EXPECT_EQ(mouse([&] { simulator.MouseUp(); }), Messages{});
    EXPECT_EQ(mouse([&] { simulator.MouseMove(onScreen(60, 80)); }), Messages{});
  }
}

// Only the X axis is set, so each press sends one message whatever the height of the pointer.
// Pixel 60 is 50 steps past the margin: on 20-100 that is 20 + 50 × 80 / 127, or 51 with the
// fraction dropped. On the inverted range pixel 40 gives 127 - 30 = 97. Inside a margin the nearer
// end of the range counts.
TEST_F(ControlSurface, TheMouseScalesThePadOntoTheAxisRange) {
  struct Case {
    const char* name;
    AxisSettings x;
    int pixel;
    Messages expected;
  } cases[] = {
      {"one step per pixel past the margin", axis(4, 0, 7), 40, {msg(0xB0, 7, 30)}},
      {"in the margin, the lowest value", axis(4, 0, 7), 5, {msg(0xB0, 7, 0)}},
      {"past the far margin, the highest", axis(4, 0, 7), 142, {msg(0xB0, 7, 127)}},
      {"a range that starts above 0", axis(4, 0, 7, 20, 100), 60, {msg(0xB0, 7, 51)}},
      {"an inverted range", axis(4, 0, 7, 127, 0), 40, {msg(0xB0, 7, 97)}},
      {"an inverted range, in the margin", axis(4, 0, 7, 127, 0), 5, {msg(0xB0, 7, 127)}},
      {"an inverted range, past the far margin", axis(4, 0, 7, 127, 0), 142, {msg(0xB0, 7, 0)}},
      {"a bend's whole range", axis(7, 0, 0, 0, 16129), 137, {msg(0xE0, 16129 & 0x7F, 16129 >> 7)}},
      {"a bend one pixel in", axis(7, 0, 0, 0, 16129), 11, {msg(0xE0, 127, 0)}},
      {"a note toggle", axis(2, 3, 64), 40, {msg(0x93, 64, 30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setAxis(0, 0, c.x);
    openSurface();
    EXPECT_EQ(mouse([&] {
                simulator.MouseMove(onScreen(c.pixel, 70));
                // Lets the window handle the move before the press, so that the press is played at
                // the new position.
                settle();
                simulator.MouseDown();
              }),
              c.expected);
    // The simulated button would otherwise still be down when the next row opens its window.
    mouse([&] { simulator.MouseUp(); });
  }
}

TEST_F(ControlSurface, AToggleTheMousePressedTurnsOffWhenItMovesReleased) {
  setAxis(0, 0, axis(2, 3, 64));
  openSurface();
  mouse([&] { simulator.MouseMove(onScreen(40, 70)); });
  EXPECT_EQ(mouse([&] { simulator.MouseDown(); }), Messages{msg(0x93, 64, 30)});
  EXPECT_EQ(mouse([&] { simulator.MouseUp(); }), Messages{});
  // With the button up, a movement plays only the note off of a toggle still on. It carries the
  // new position as its velocity: 45 - 10 = 35.
  EXPECT_EQ(mouse([&] { simulator.MouseMove(onScreen(45, 70)); }), Messages{msg(0x83, 64, 35)});
  EXPECT_EQ(mouse([&] { simulator.MouseMove(onScreen(50, 70)); }), Messages{}) << "already off";
}

TEST_F(ControlSurface, ATinyPadSendsNothingOnItsShortSide) {
  setAxis(0, 0, axis(4, 1, 10));
  setAxis(0, 1, axis(4, 1, 11));
  openSurface();
  // The two margins of 10 use up the whole height, leaving no pixels to scale Y over. X keeps its
  // 127 and still plays, so the press sends controller 10 alone.
  window->SetClientSize(kPad, 20);
  for (int i = 0; i < 100 && window->canvas()->GetClientSize().y != 20; ++i) settle(10);
  ASSERT_EQ(window->canvas()->GetClientSize(), wxSize(kPad, 20));
  mouse([&] { simulator.MouseMove(onScreen(40, 12)); });
  EXPECT_EQ(mouse([&] { simulator.MouseDown(); }), Messages{msg(0xB1, 10, 30)});
  mouse([&] { simulator.MouseUp(); });
}

TEST_F(ControlSurface, TheMouseDrawsTheCursorAndThePressTheSentMark) {
  setAxis(0, 0, axis(4, 1, 10));
  setAxis(0, 1, axis(4, 1, 11));
  openSurface();
  mouse([&] { simulator.MouseMove(onScreen(40, 70)); });
  // The cursor is a filled white square around the pointer, from 38 to 42 across for x = 40. The
  // sent mark is a red outline one pixel further out, from 37 to 43, so both can be seen at the
  // same spot.
  EXPECT_EQ(pixel(40, 70), *wxWHITE);
  EXPECT_EQ(pixel(42, 72), *wxWHITE) << "a 5 x 5 square";
  EXPECT_EQ(pixel(43, 70), *wxBLACK);
  EXPECT_EQ(pixel(37, 70), *wxBLACK) << "nothing sent yet";
  mouse([&] { simulator.MouseDown(); });
  // The middles of the four sides and one corner, which shows that the outline is a closed square
  // and not a cross.
  for (const wxPoint& side : {wxPoint(37, 70), wxPoint(43, 70), wxPoint(40, 67), wxPoint(40, 73), wxPoint(37, 67)})
    EXPECT_EQ(pixel(side.x, side.y), *wxRED) << side.x << "," << side.y;
  EXPECT_EQ(pixel(36, 70), *wxBLACK) << "a 7 x 7 outline";
  EXPECT_EQ(pixel(40, 70), *wxWHITE);
  mouse([&] { simulator.MouseUp(); });
  // No button is held, so the cursor moves and nothing is sent. The mark has to survive the
  // erasing of the cursor inside it.
  mouse([&] { simulator.MouseMove(onScreen(80, 30)); });
  EXPECT_EQ(pixel(80, 30), *wxWHITE);
  EXPECT_EQ(pixel(40, 70), *wxBLACK) << "the old cursor erased";
  EXPECT_EQ(pixel(37, 70), *wxRED) << "the mark stays where the last press sent";
}

TEST_F(ControlSurface, TheClockThreadPlaysAndLeavesTheDrawingToTheGuiThread) {
  setAxis(0, 0, axis(4, 1, 10));
  setAxis(0, 1, axis(4, 1, 11));
  openSurface();
  FakeJoystick& joystick = plug(0, 2);
  joystick.positions[0] = 20;
  joystick.positions[1] = 30;
  startPolling();
  settle();
  // A precondition: the checks below only show that this cursor lasts and is then erased if it was
  // drawn to begin with.
  ASSERT_EQ(pixel(30, 40), *wxWHITE) << "values 20 and 30 sit 10 pixels in";
  joystick.positions[0] = 70;
  joystick.positions[1] = 50;
  // A real second thread does the poll. Joining it first makes sure the messages are out, while
  // the GUI thread, which is this one, hasn't yet run its event loop.
  std::thread clock([] { clockTickJoysticks(); });
  clock.join();
  EXPECT_EQ(takeSent(), (Messages{msg(0xB1, 10, 70), msg(0xB1, 11, 50)}));
  EXPECT_EQ(pixel(80, 60), *wxBLACK) << "drawn before the GUI thread ran";
  EXPECT_EQ(pixel(30, 40), *wxWHITE);
  // Runs what the poll left for the GUI thread. The new place is the values plus the margin, 70 +
  // 10 and 50 + 10, and the mark's left side is 80 - 3 = 77.
  settle();
  EXPECT_EQ(pixel(80, 60), *wxWHITE);
  EXPECT_EQ(pixel(77, 60), *wxRED);
  EXPECT_EQ(pixel(30, 40), *wxBLACK);
  EXPECT_EQ(window->cursorPosition, wxPoint(80, 60));
  EXPECT_EQ(window->sentCursorPosition, wxPoint(80, 60));
}

TEST_F(ControlSurface, APluginPlaysInPlaceOfTheAxesAndButtons) {
  // With the built-in mapping this axis would send controller 21. Its absence from the plug-in's
  // messages shows that the plug-in replaces the mapping instead of adding to it.
  setAxis(0, 1, axis(4, 0, 21));
  hardware().joystickDll = SORV_TINY_JOYSTICK;
  openSurface();
  FakeJoystick& joystick = plug(0, 3);
  joystick.positions[0] = 42;
  joystick.positions[1] = 17;
  // Z has a position but no type, so the plug-in must be told that the axis isn't there, and its
  // raw maximum keeps the filler value 99999.
  joystick.positions[2] = 99;
  joystick.pressed = 0b110;
  // The tiny plug-in plays a note at joystick 0's X, then controller 7 at
  // the clock period its init saw: the tests run without a clock thread.
  const int period = 10;
  EXPECT_EQ(startPolling(), (Messages{msg(0x90, 42, 100), msg(0xB0, 7, period)}));
  ASSERT_TRUE(window->plugin.loaded());
  const JoystickPluginData& data = *window->plugin.data();
  EXPECT_EQ(data.words[joystickWord(0)], 1);
  EXPECT_EQ(data.words[joystickWord(1)], 0);
  for (int a = 0; a < 3; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(data.words[axisWord(0, a) + kAxisPresent], a < 2 ? 1 : 0) << "Z has no type";
    EXPECT_EQ(data.words[axisWord(0, a) + kAxisRawMax], a < 2 ? 127 : 99999);
  }
  EXPECT_EQ(data.words[axisWord(0, 1) + kAxisRawValue], 17);
  EXPECT_EQ(data.words[buttonsWord(0)], 0b110);

  // Beyond the axis's own maximum. The raw word passes on 200 unchanged, while the note that comes
  // out is held at 127.
  joystick.positions[0] = 200;
  EXPECT_EQ(tick(), (Messages{msg(0x90, 127, 100), msg(0xB0, 7, period)}));
  EXPECT_EQ(data.words[axisWord(0, 0) + kAxisRawValue], 200);

  // Without a plug-in named, the next poll asks for a new setup and plays
  // nothing until it ran.
  {
    // The poll reads this setting, so it is changed under the engine's mutex.
    std::lock_guard lock(engineMutex);
    hardware().joystickDll.clear();
  }
  // The buttons were held all along, but the built-in mapping starts afresh after the setup and
  // plays them as new presses. `data` is not used from here on, as it belonged to the plug-in now
  // unloaded.
  EXPECT_EQ(startPolling(), (Messages{msg(0x90, 1, kUserVelocity), msg(0x90, 2, kUserVelocity), msg(0xB0, 21, 17)}))
      << "buttons 2 and 3, then the axis, on the built-in mapping";
  EXPECT_FALSE(window->plugin.loaded());
}

TEST_F(ControlSurface, APluginWithoutInitIsLoggedAndTheAxesPlayThemselves) {
  setAxis(0, 0, axis(4, 0, 20));
  hardware().joystickDll = SORV_TINY_JOYSTICK_NO_INIT;
  openSurface();
  plug(0, 2).positions[0] = 42;
  // The failed load mustn't cost the performer the surface: the same poll that would have called
  // the plug-in plays the axis through the built-in mapping.
  EXPECT_EQ(startPolling(), Messages{msg(0xB0, 20, 42)});
  // Exactly one entry is expected, with the missing function and the library's path in it.
  EXPECT_EQ(log.count(wxLOG_Error,
                      std::string("Unable to load function <jinit> from joystick dll ") + SORV_TINY_JOYSTICK_NO_INIT),
            1);
  EXPECT_FALSE(window->plugin.loaded());
}

// A joystick library the document names is a program like a plug-in: once
// the application asks for it, it loads only when the user allowed it.
TEST_F(ControlSurface, APluginNotAllowedStaysUnloadedAndIsKeptForTheQuestion) {
  setAxis(0, 0, axis(4, 0, 20));
  hardware().joystickDll = SORV_TINY_JOYSTICK;
  // An empty list turns the permission check on with nothing allowed yet. That differs from no
  // list at all, which is what the last line of the test restores.
  requireAllowedPlugins(std::vector<std::string>{});
  openSurface();
  plug(0, 2).positions[0] = 42;
  EXPECT_EQ(startPolling(), Messages{msg(0xB0, 20, 42)}) << "the axes play themselves";
  EXPECT_FALSE(window->plugin.loaded());
  // The refused library is remembered by the path the document gave, which is also what
  // allowPlugin() takes below.
  EXPECT_EQ(takeRefusedPlugins(), std::vector<std::string>{SORV_TINY_JOYSTICK});

  // The permission has to come before the reload, which is where the library gets its second
  // chance to load.
  allowPlugin(SORV_TINY_JOYSTICK);
  window->reloadControlSurfaceLocked();
  EXPECT_TRUE(window->plugin.loaded());
  // The requirement is kept outside the window and the fixture, so leaving it on would refuse the
  // plug-ins of tests that run later.
  requireAllowedPlugins(std::nullopt);
}
}  // namespace

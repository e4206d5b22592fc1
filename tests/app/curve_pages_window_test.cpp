// The curve pages in the real main window: the hardware's choice of curves,
// a curve's two ready-made shapes written under the engine lock, its linked
// sliders, the refusal of abscissae that do not rise, and a saved curve
// shaping the notes played on the MIDI input.

#include <gtest/gtest.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/hardware_startup.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/materiel.h"
#include "engine/status_message.h"
#include "panel/curve_pages.h"
#include "panel/drawn_area.h"
#include "tests/app/settings_panel_fixture.h"

namespace {
using Points = std::array<int, 9>;

class CurvePagesWindow : public SettingsPanel {
 protected:
  TavuMateriel& hardware() { return *currentSolution->hardware; }
  // Changes the hardware under the engine lock, then rebuilds the tree once the lock is released,
  // so that records inserted by the change have items selectHardware can find.
  template <typename Change>
  void changeHardware(Change&& change) {
    lockEngine();
    change(hardware());
    unlockEngine(false, false);
    hardwareTreeCtrl->buildHardwareTree();
    settle(20);
  }
  wxTreeItemId selectHardware(int kind, const void* record) {
    frame->notebook->SetSelection(hardwareDocument);
    settle(20);
    tavuTree& tree = *hardwareTreeCtrl;
    // An item is found by its kind and its record; a heading stands for no record, so its caller
    // passes null.
    const wxTreeItemId item = findTreeItem(tree, kind, record);
    EXPECT_TRUE(item.IsOk()) << kind;
    tree.SelectItem(item);
    settle(20);
    return item;
  }
  // A curve of the hardware, its page open.
  SliderRecord& openCurve(const std::string& name) {
    SliderRecord* curve = nullptr;
    changeHardware([&](TavuMateriel& hw) {
      curve = hw.curves.insert(nullptr, -1);
      curve->name = name;
    });
    selectHardware(kindSlider, curve);
    // EXPECT and not ASSERT, as a fatal assertion returns without a value and so compiles only in
    // a function returning void.
    EXPECT_EQ(panel().shownPage(), pageCurveTable);
    return *curve;
  }
  wxSlider* slider(int point) { return control<wxSlider>(curveSlider(point).c_str()); }
  wxSpinCtrl* abscissa(int point) { return control<wxSpinCtrl>(curveAbscissa(point).c_str()); }
  Points sliders() {
    Points values{};
    for (int i = 0; i < 9; ++i) values[i] = slider(i)->GetValue();
    return values;
  }
  Points abscissae() {
    Points values{};
    for (int i = 0; i < 9; ++i) values[i] = abscissa(i)->GetValue();
    return values;
  }
  // SetValue sends no event in wxWidgets, so the slider event is built and sent by hand, with the
  // slider as its object, for the page to react as to a user's move.
  void slide(int point, int value) {
    wxSlider* moved = slider(point);
    moved->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, moved->GetId());
    event.SetEventObject(moved);
    event.SetInt(value);
    moved->ProcessWindowEvent(event);
    settle(20);
  }
  // As with the sliders, SetSelection sends no event, so the page learns of the new mode from this
  // one.
  void link(int mode) {
    auto* radio = control<wxRadioBox>(kCurveLink);
    radio->SetSelection(mode);
    wxCommandEvent event(wxEVT_RADIOBOX, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(mode);
    radio->ProcessWindowEvent(event);
  }
  // The button pressed while another thread holds the engine mutex for a
  // while: what the record's abscissae were as that thread let go.
  Points pressWhileEngineBusy(const char* name, const SliderRecord& curve) {
    // Two signals order the threads: the promise tells that the mutex is held before the button is
    // pressed, and pressing starts the holder's wait only when the press is about to come.
    std::promise<void> held;
    std::atomic<bool> pressing{false};
    auto holder = std::async(std::launch::async, [&] {
      engineMutex.lock();
      held.set_value();
      while (!pressing) std::this_thread::yield();
      // Leaves the press time to reach the mutex; a handler that wrote without locking would have
      // changed the abscissae by the time they are read below.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      const Points seen = curve.x;
      engineMutex.unlock();
      return seen;
    });
    held.get_future().wait();
    // Set before the press, because a handler waiting for the mutex blocks this thread, and the
    // holder would then spin for ever.
    pressing = true;
    press(control<wxButton>(name));
    return holder.get();
  }
};

TEST_F(CurvePagesWindow, TheDeviceCurvesPageStoresTheCurvesChosen) {
  changeHardware([](TavuMateriel& hw) {
    hw.curves.insert(nullptr, -1)->name = "Soft";
    hw.curves.insert(nullptr, -1)->name = "Hard";
    hw.compressorin = 1;
    // No curve has index 5, as there are two; saving the other choices must not tidy it away.
    hw.equalizerout = 5;
  });
  selectHardware(kindEqualiserHeading, nullptr);
  ASSERT_EQ(panel().shownPage(), pageEqualiserCompressor);
  auto* compressorIn = control<wxComboBox>("nrCompresseurIn");
  auto* equalizerIn = control<wxComboBox>("nrEqualizerIn");
  auto* equalizerOut = control<wxComboBox>("nrEqualizerOut");
  ASSERT_TRUE(compressorIn && equalizerIn && equalizerOut);
  // The two curves and "(no)" in front of them, so an entry's position is the curve's index plus
  // one: index 1 shows as "Hard", entry 1 stores 0 and entry 0 stores -1.
  EXPECT_EQ(compressorIn->GetCount(), 3u);
  EXPECT_EQ(compressorIn->GetValue(), "Hard");
  EXPECT_EQ(equalizerIn->GetValue(), wxGetTranslation("(no)"));
  EXPECT_FALSE(okEnabled());

  choose(equalizerIn, 1);
  choose(compressorIn, 0);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  EXPECT_EQ(hardware().equalizerin, 0);
  EXPECT_EQ(hardware().compressorin, -1);
  EXPECT_EQ(hardware().equalizerout, 5) << "left alone";
  EXPECT_TRUE(dialogs.asked().empty()) << "no restart: the engine reads the curves as they are";
  EXPECT_FALSE(okEnabled());
}

TEST_F(CurvePagesWindow, TheDefaultShapesWriteTheAbscissaeAtOnceUnderTheEngineLock) {
  SliderRecord& curve = openCurve("shape");
  const SliderRecord before = curve;
  ASSERT_EQ(control<wxRadioBox>(kCurveLink)->GetCount(), 3u);

  const Points seenByEngine = pressWhileEngineBusy(kEqualizerButton, curve);
  EXPECT_EQ(seenByEngine, before.x) << "written only once the engine let go";
  const Points equaliser{18, 29, 40, 51, 62, 73, 84, 95, 106};
  EXPECT_EQ(curve.x, equaliser);
  EXPECT_EQ(curve.y, before.y) << "the values wait for OK";
  EXPECT_EQ(abscissae(), equaliser);
  EXPECT_EQ(sliders(), (Points{64, 64, 64, 64, 64, 64, 64, 64, 64}));
  EXPECT_TRUE(okEnabled());

  press(frame->cancelButton);
  EXPECT_EQ(abscissae(), equaliser) << "already stored";
  // The sliders come back from the record, whose last value is 128; the slider shows it as 127.
  EXPECT_EQ(sliders(), (Points{0, 16, 32, 48, 64, 80, 96, 112, 127}));
  EXPECT_FALSE(okEnabled());

  // A leftover message, for the check below that the button clears it.
  setStatusMessage("x=1 y=2");
  EXPECT_EQ(pressWhileEngineBusy(kCompressorButton, curve), equaliser);
  EXPECT_EQ(curve.x, (Points{1, 16, 32, 48, 64, 79, 95, 111, 127}));
  EXPECT_EQ(statusMessage(), "");
  press(frame->okButton);
  EXPECT_EQ(curve.y, (Points{0, 16, 32, 48, 64, 80, 96, 112, 127})) << "the last slider stopped at 127";
  EXPECT_FALSE(okEnabled());
}

TEST_F(CurvePagesWindow, LinkedSlidersFollowAndTheDrawingWithThem) {
  SliderRecord& curve = openCurve("linked");
  auto* drawing = dynamic_cast<DrawnArea*>(panel().pageControl(kCurveDrawing));
  ASSERT_NE(drawing, nullptr);
  const wxImage flat = drawing->snapshot().ConvertToImage();

  // SetValue sends no event, so the page has not seen a change yet and the OK check below rests on
  // the link mode alone.
  abscissa(4)->SetValue(70);  // typed, not saved
  link(2);
  EXPECT_TRUE(okEnabled()) << "the link mode alone is a change";
  slide(4, 74);
  // In mode 2 every slider moves by the same amount: 64 to 74 is +10, so 0 becomes 10 and 112
  // becomes 122, while the last one stops at 127.
  EXPECT_EQ(sliders(), (Points{10, 26, 42, 58, 74, 90, 106, 122, 127}));
  EXPECT_EQ(statusMessage(), "x=64 y=74") << "the stored abscissa";
  const wxImage moved = drawing->snapshot().ConvertToImage();
  EXPECT_FALSE(std::equal(moved.GetData(), moved.GetData() + moved.GetWidth() * moved.GetHeight() * 3, flat.GetData()))
      << "the drawing follows the sliders";

  slide(4, 64);
  // The last slider had been stopped at 127; taking 10 off that position would give 117, so the
  // way back must not start from the stopped value.
  EXPECT_EQ(sliders(), (Points{0, 16, 32, 48, 64, 80, 96, 112, 127})) << "back where they were";
  link(1);
  slide(4, 74);
  // In mode 1 the move of +10 fades with distance: 5 for the direct neighbours, then 3, 2 and 2,
  // so 48 becomes 53 and 0 becomes 2. The last slider stays at its limit.
  EXPECT_EQ(sliders(), (Points{2, 18, 35, 53, 74, 85, 99, 114, 127}));
  EXPECT_EQ(curve.y, (Points{0, 16, 32, 48, 64, 80, 96, 112, 128})) << "the record waits for OK";
}

TEST_F(CurvePagesWindow, ACurveWhoseAbscissaeDoNotRiseIsNotSaved) {
  SliderRecord& curve = openCurve("steps");
  const SliderRecord before = curve;
  // Equal abscissae count as not rising: point 2 is at 32 too. The value moved next shows that a
  // refusal keeps back the whole curve, and 33 is enough to have it accepted.
  type(abscissa(3), 32);  // as the point before it
  slide(3, 20);
  ASSERT_TRUE(okEnabled());
  press(frame->okButton);
  EXPECT_EQ(helpTextCtrl->GetValue(), wxGetTranslation(kAbscissaeNotRising));
  EXPECT_EQ(curve.x, before.x);
  EXPECT_EQ(curve.y, before.y);
  EXPECT_TRUE(okEnabled()) << "the page keeps the change to mend";

  type(abscissa(3), 33);
  press(frame->okButton);
  EXPECT_EQ(curve.x[3], 33);
  EXPECT_EQ(curve.y[3], 20);
  EXPECT_FALSE(okEnabled());
}

// A compressor saved on the page reshapes the velocity of the notes played
// on the MIDI input at once.
TEST_F(CurvePagesWindow, ASavedCurveShapesTheVelocitiesOfNotesPlayed) {
  SliderRecord& curve = openCurve("louder");
  changeHardware([&](TavuMateriel& hw) {
    hw.midiInDevice[0] = 0;
    hw.midiOutDevice[0] = 0;
    // Index 0, the curve opened above, now shapes the velocities coming in.
    hw.compressorin = 0;
  });
  lockEngine();
  ASSERT_TRUE(restartHardware());
  doubleNoteOff = false;
  unlockEngine(false, false);
  // The input is not relied on to be open as soon as the restart returns: it is polled for about
  // two seconds while events are handled.
  for (int i = 0; i < 100 && !midiInputEnabled; ++i) settle(20);
  ASSERT_TRUE(midiInputEnabled);
  // changeHardware has rebuilt the tree since the curve was opened, so its item is looked up and
  // selected again.
  selectHardware(kindSlider, &curve);
  ASSERT_EQ(panel().shownPage(), pageCurveTable);

  // Every velocity up to 64 played at 100, louder ones at 127.
  press(control<wxButton>(kCompressorButton));
  // The compressor's abscissae put points 0 to 4 at 1 to 64 and the others at 79 to 127. Velocity
  // 30 falls between two points at 100, and 120 between two at 127, so the expected results do not
  // depend on how values between points are worked out.
  for (int point = 0; point < 5; ++point) slide(point, 100);
  for (int point = 5; point < 9; ++point) slide(point, 127);
  press(frame->okButton);
  ASSERT_FALSE(okEnabled());

  auto played = [&](int velocity) {
    loopback->clearSent();
    // A short message is packed from its low byte up: status, note, velocity. Here it is a note-on
    // for note 60 on the first channel, and the next line is its note-off.
    loopback->injectShort(0, 0x90 | (60 << 8) | (velocity << 16));
    loopback->injectShort(0, 0x80 | (60 << 8));
    EXPECT_TRUE(loopback->waitUntilDelivered());
    // Stays at -1 if no note-on comes out within about a second, which fails the caller's
    // comparison.
    int heard = -1;
    for (int i = 0; i < 100 && heard < 0; ++i) {
      settle(10);
      // A note-on with velocity 0 means note-off in MIDI, so it is passed over.
      for (const auto& message : loopback->sent())
        if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] > 0)
          heard = message.bytes[2];
    }
    return heard;
  };
  EXPECT_EQ(played(30), 100);
  EXPECT_EQ(played(120), 127);
}
}  // namespace

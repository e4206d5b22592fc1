// The plug-in slots over the tiny plug-ins the tests build: an instrument on
// port 7, the effects on the inputs and the output, settings files a
// programme attaches to a port, and an editor embedded into an X11 window.

#include "engine/audio/vst_slots.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/plugin_settings_file.h"
#include "engine/audio/plugin_trust.h"
#include "platform/clock/fake_clock.h"
#include "platform/plugins/plugin.h"
#include "platform/sound/mixer.h"
#include "tests/engine/audio/synth_fixture.h"
#include "tests/engine/audio/tiny_instrument_probe.h"
#include "tests/plugins/tiny_fault.h"
#include "tests/plugins/tiny_plugin_probes.h"
#include "tests/support/log_capture.h"
#include "tests/support/tone_measure.h"
#include "tests/support/x_display.h"

namespace {
class VstSlots : public SynthPortTest {
 protected:
  VstSlots() { openAudio(); }
  // The default device, without inputs; whatever played before goes.
  static void openAudio() {
    AudioInputRows none;
    none.inputChannel.fill(-1);
    initAudio(0, -1, 0, false, none, 127, 127);
  }
  // Left and right levels of a quarter second of output.
  std::pair<double, double> levels() {
    std::vector<float> out = pull(0.25);
    double left = 0, right = 0;
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
      left += out[2 * i] * out[2 * i];
      right += out[2 * i + 1] * out[2 * i + 1];
    }
    return {std::sqrt(left), std::sqrt(right)};
  }
  static void send(int port, int status, int data1, int data2) {
    sendMidi(makeMidiMsg(status, data1, data2), -1, port);
  }
  // The events the tiny instrument got with the block it processed last.
  static std::vector<std::uint32_t> lastEvents() {
    std::vector<std::uint32_t> messages;
    for (const TinyEvent& event : tinyInstrumentLastEvents()) messages.push_back(event.message);
    return messages;
  }
};

TEST_F(VstSlots, AnInstrumentPlaysTheNotesOfItsPort) {
  ASSERT_FALSE(portAvailable(7));
  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
  EXPECT_TRUE(portAvailable(7));
  send(7, 0x90, 69, 127);
  std::vector<float> on = pull(0.2);
  EXPECT_NEAR(zeroCrossingHertz(on, 2, 0, 960, 9600, kRate), 440, 3);
  EXPECT_GT(rms(on, 2, 960, 9600), 0.1);
  send(7, 0x80, 69, 0);
  std::vector<float> off = pull(0.1);
  EXPECT_LT(rms(off, 2, 960, 4800), 1e-6);
  closeAllPorts();
  EXPECT_FALSE(portAvailable(7)) << "the ports' close frees the instruments";
  EXPECT_EQ(vstHandleOfSlot(0), nullptr);
}

TEST_F(VstSlots, PanAndVolumeGoToTheStreamOrToThePlugIn) {
  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, false, 127, 0));
  send(7, 0x90, 69, 127);
  auto [left, right] = levels();
  ASSERT_GT(left, 0);
  EXPECT_NEAR(right / left, 1, 1e-3);
  struct Case {
    int controller, value;
    double left, right;  // of the level at the port's volume, pan 64
  };
  // Each case keeps what the ones before it set.
  const Case cases[] = {
      {10, 0, 1, 0}, {10, 127, 1.0 / 64, 1}, {10, 64, 1, 1}, {7, 127, 127.0 / 128, 127.0 / 128}, {7, 64, 0.5, 0.5}};
  for (const Case& c : cases) {
    send(7, 0xB0, c.controller, c.value);
    auto [l, r] = levels();
    EXPECT_NEAR(l / left, c.left, 1e-3) << c.controller << " " << c.value;
    EXPECT_NEAR(r / left, c.right, 1e-3) << c.controller << " " << c.value;
  }
  // Passed on, they reach the plug-in and leave the stream alone.
  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
  send(7, 0x90, 69, 127);
  auto [full, fullRight] = levels();
  send(7, 0xB0, 10, 0);
  send(7, 0xB0, 7, 20);
  audio.offline->pull(64);  // one block
  EXPECT_EQ(lastEvents(), (std::vector<std::uint32_t>{makeMidiMsg(0xB0, 10, 0), makeMidiMsg(0xB0, 7, 20)}));
  auto [l, r] = levels();
  EXPECT_NEAR(l / full, 1, 1e-3);
  EXPECT_NEAR(r / fullRight, 1, 1e-3);
}

TEST_F(VstSlots, WhatIsNoPlugInLeavesThePortClosed) {
  LogCapture log;
  std::string text = folder.file("notes.txt");
  std::ofstream(text) << "not a plug-in";
  EXPECT_FALSE(openVstInstrument(1, text, 0, true, 127, 0));
  EXPECT_EQ(log.count(wxLOG_Error, "VSTi Plugin " + text + " : Bass Stream ne peut etre creee"), 1);
  EXPECT_FALSE(portAvailable(8));
  EXPECT_FALSE(openOutputVstEffect(text, ""));
  EXPECT_EQ(log.count(wxLOG_Error, "Le VSTe " + text + " ne peut etre ouvert"), 1);
}

TEST_F(VstSlots, EffectsSitOnTheOutputAndOnTheInputsWhenThereAreAny) {
  LogCapture log;
  EXPECT_TRUE(openInputVstEffect(SORV_TINY_EFFECT, "")) << "no inputs: nothing to sit on, and no failure";
  EXPECT_EQ(vstHandleOfSlot(kInputVstEffectSlot), nullptr);
  int width = 0, height = 0;
  std::string name;
  EXPECT_FALSE(embedVstEditor(1, kInputVstEffectSlot, width, height, name));
  EXPECT_EQ(log.count(wxLOG_Error, ""), 0);

  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
  send(7, 0x90, 69, 127);
  auto [dry, dryRight] = levels();
  ASSERT_TRUE(openOutputVstEffect(SORV_TINY_EFFECT, folder.file("missing.fxp")));
  EXPECT_EQ(log.count(wxLOG_Info, "ouvert SANS le reglage"), 1);
  platform::plugins::Plugin* effect = vstHandleOfSlot(kOutputVstEffectSlot);
  ASSERT_NE(effect, nullptr);
  effect->setParameter(0, 1.0f);
  pull(0.01);
  auto [wet, wetRight] = levels();
  EXPECT_NEAR(wet / dry, 2, 0.01) << "the effect doubles the output at gain 1";
}

// Each instrument waits for its plug-in to settle; waited one after the
// other, five of them held the engine for five times as long.
TEST_F(VstSlots, TheStartDelaysAreWaitedOnceForTheLongest) {
  platform::ScopedFakeClock clock;
  for (auto [slot, delay] : {std::pair{0, 300}, std::pair{1, 500}, std::pair{2, 200}})
    ASSERT_TRUE(openVstInstrument(slot, SORV_TINY_INSTRUMENT, 0, true, 127, delay));
  std::atomic<bool> done{false};
  std::thread waiting([&] {
    waitForVstInstruments();
    done = true;
  });
  ASSERT_TRUE(clock->waitForSleepers(1));
  clock->advance(499);
  EXPECT_TRUE(clock->waitForSleepers(1)) << "still waiting at 499 ms";
  clock->advance(1);
  for (int tries = 0; !done && tries < 500; ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(done) << "done at 500 ms";
  clock->advance(10000);
  waiting.join();
  waitForVstInstruments();  // nothing left to wait for: returns at once
}

TEST_F(VstSlots, AProgrammesSettingsFileReachesItsPort) {
  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
  std::string piano = folder.file("Grand piano.fxp");
  ASSERT_TRUE(saveVstSettingsFile(piano, vstHandleOfSlot(0)));
  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
  ASSERT_NE(vstHandleOfSlot(0)->programName(), "Grand piano");
  std::string sysex = folder.file("init.syx");
  std::ofstream(sysex, std::ios::binary) << std::string("\xF0\x7E\x7F\x09\x01\xF7", 6);
  {
    LogCapture log;
    EXPECT_TRUE(loadPortPresetFile(piano, 7));
    EXPECT_EQ(vstHandleOfSlot(0)->programName(), "Grand piano");
    EXPECT_FALSE(loadPortPresetFile(piano, 8)) << "no instrument there";
    EXPECT_FALSE(loadPortPresetFile(piano, 6)) << "no inputs' effect";
    EXPECT_EQ(log.count(wxLOG_Error, "n'est appicable qu'a un VST ouvert"), 2);
    EXPECT_FALSE(loadPortPresetFile(piano, 12));
  }
  openPorts({0});
  EXPECT_TRUE(loadPortPresetFile(sysex, 0));
  ASSERT_FALSE(loopback->sent().empty());
  EXPECT_EQ(loopback->sent().back().bytes, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  ASSERT_TRUE(openSynthPort(fullFont, 0, 0, 0, 127));
  EXPECT_TRUE(loadPortPresetFile(sparseFont, 5));
  EXPECT_EQ(soundfontPresetCount(), 3);
  send(5, 0x90, 69, 100);
  EXPECT_EQ(synthNotes(), (std::vector<SoundingNote>{{0, 69, 100}})) << "the next notes sound on the new font";
}

struct Fault {
  const char* what;
  const char* library;
  int kinds;
  double level;          // of the output, out of the level before the fault
  const char* reported;  // the error that names it, null for none
};

// The instrument plays into the output's effect, which doubles it; one of
// them goes wrong, and the output goes on without it.
TEST_F(VstSlots, APlugInGoneWrongNeverReachesTheOutputAndAThrowIsReportedOnce) {
  constexpr const char* kThrew =
      "stopped after an error (the plug-in failed while playing; it reported: tiny fault in a block)";
  const Fault cases[] = {
      {"the instrument throws", SORV_TINY_INSTRUMENT, kTinyThrowInBlocks, 0, kThrew},
      {"the effect throws", SORV_TINY_EFFECT, kTinyThrowInBlocks, 0.5, kThrew},
      {"the instrument gives NaN, infinities and huge values", SORV_TINY_INSTRUMENT, kTinyNonFiniteOutput, -1, nullptr},
      {"the effect gives NaN, infinities and huge values", SORV_TINY_EFFECT, kTinyNonFiniteOutput, -1, nullptr},
  };
  for (const Fault& c : cases) {
    SCOPED_TRACE(c.what);
    openAudio();
    ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
    ASSERT_TRUE(openOutputVstEffect(SORV_TINY_EFFECT, ""));
    vstHandleOfSlot(kOutputVstEffectSlot)->setParameter(0, 1.0f);
    send(7, 0x90, 69, 127);
    const double before = rms(pull(0.1), 2, 960, 4800);
    ASSERT_GT(before, 0.1);

    LogCapture log;
    TinyFault fault(c.library);
    ASSERT_TRUE(fault.set(c.kinds));
    const std::vector<float> out = pull(0.1);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) {
      return std::isfinite(s) && std::abs(s) <= platform::sound::Mixer::kMaxSample;
    }));
    if (c.level >= 0) {
      EXPECT_NEAR(rms(out, 2, 960, 4800) / before, c.level, 1e-3);
    }
    reportFailedVstPlugins();
    reportFailedVstPlugins();
    EXPECT_EQ(log.count(wxLOG_Error, ""), c.reported ? 1 : 0);
    if (c.reported) {
      EXPECT_EQ(log.count(wxLOG_Error, c.reported), 1);
    }
  }
}

// The instrument hangs in its next block while a constant source plays in
// the same mixer: the offline render waits the half second a hang takes to
// show, and goes on without the instrument; the instrument is named once as
// hung, and no start may open it again until the user does.
TEST_F(VstSlots, AnInstrumentThatHangsLeavesTheOutputIsNamedOnceAndStaysClosed) {
  struct Ungated {
    ~Ungated() { requireAllowedPlugins(std::nullopt); }
  } ungated;
  requireAllowedPlugins(std::vector<std::string>{SORV_TINY_INSTRUMENT});
  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
  ASSERT_NE(audioOutput().outputMixer->addSource(std::make_unique<ConstantSource>(0.25f, -0.25f)), 0u);
  send(7, 0x90, 69, 127);
  ASSERT_GT(rms(pull(0.1), 2, 960, 4800), 0.3) << "the instrument sounds over the source";

  LogCapture log;
  TinyHang hang(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(hang.from(1));
  const std::vector<float> out = pull(0.1);
  bool sourceAlone = true;
  for (std::size_t i = 0; i < out.size(); i += 2) sourceAlone = sourceAlone && out[i] == 0.25f && out[i + 1] == -0.25f;
  EXPECT_TRUE(sourceAlone) << "from the block the instrument did not return on";
  reportFailedVstPlugins();
  reportFailedVstPlugins();
  EXPECT_EQ(log.count(wxLOG_Error, "Le plug-in " + std::string(SORV_TINY_INSTRUMENT) + " ne repond plus"), 1);
  EXPECT_EQ(log.count(wxLOG_Error, ""), 1) << "named once";
  EXPECT_FALSE(mayOpenPlugin(SORV_TINY_INSTRUMENT));
  takeRefusedPlugins();
}

TEST_F(VstSlots, TheEditorEmbedsIntoAWindow) {
  Display* display = openTestDisplay();
  if (!display) GTEST_SKIP() << "no display";
  Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
  XSync(display, False);
  auto children = [&] {
    Window root = 0, up = 0, *list = nullptr;
    unsigned count = 0;
    XQueryTree(display, parent, &root, &up, &list, &count);
    if (list) XFree(list);
    return count;
  };
  ASSERT_TRUE(openVstInstrument(0, SORV_TINY_INSTRUMENT, 0, true, 127, 0));
  int width = 0, height = 0;
  std::string name;
  LogCapture log;
  // A window the display cannot name (a Wayland one) is no parent.
  EXPECT_FALSE(embedVstEditor(0, 0, width, height, name));
  EXPECT_EQ(log.count(wxLOG_Error, "Erreur ouverture interface utilisateur VST 0 (err-1)"), 1);
  ASSERT_TRUE(embedVstEditor(parent, 0, width, height, name));
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  EXPECT_EQ(name, "Tiny instrument");
  EXPECT_EQ(children(), 1u);
  closeVstEditor(0);
  EXPECT_EQ(children(), 0u) << "closed before its parent goes";
  ASSERT_TRUE(openOutputVstEffect(SORV_TINY_EFFECT, ""));
  EXPECT_FALSE(embedVstEditor(parent, kOutputVstEffectSlot, width, height, name));
  EXPECT_EQ(log.count(wxLOG_Info, "pas d'interface"), 1);
  closeAllPorts();
  XDestroyWindow(display, parent);
  XCloseDisplay(display);
}
}  // namespace

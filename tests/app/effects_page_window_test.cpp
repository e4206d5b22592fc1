// The reverb and chorus page in the real main window over the offline
// audio device. What the output plays is compared, block for block, with
// the same signal through effects of the test's own, made, tuned and
// dropped when the page should have done so to the running ones: a value
// heard late, wrong or not at all shows as a different sound.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/slider.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/trees/tree_item_kinds.h"
#include "engine/audio/audio_output.h"
#include "engine/hardware_startup.h"
#include "engine/midi/port_numbers.h"
#include "engine/records/materiel.h"
#include "platform/sound/effects.h"
#include "platform/sound/offline_audio.h"
#include "tests/app/settings_panel_fixture.h"
#include "ui/document_files.h"

namespace {
namespace sound = platform::sound;

// Drives the page's sliders, boxes and buttons, then pulls sound from the offline device and sets
// it against a second rendering built here. Two copies of one signal run side by side, one as a
// source on the output mixer, the other inside ExpectedOutput, and both carry state from block to
// block. A test therefore repeats on the expected side what it did to the page, then calls
// expectHeard, which moves both on by the same number of frames. The fixture starts the hardware
// with both effects on, so the two sides agree before a test changes anything.
constexpr int kBlockFrames = 64;

// The same numbers from the same start, wherever it is rendered.
class Signal final : public sound::SoundSource {
 public:
  int channels() const override { return 2; }
  void render(float* out, int frames) override {
    for (int i = 0; i < 2 * frames; ++i) {
      // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
      // platform.
      state_ = state_ * 1664525u + 1013904223u;
      // The upper 24 bits fit a float exactly and give a value from -0.5 up to just under 0.5. The
      // first state is 87628868, shifted 342300, so the first sample is about -0.4796.
      out[i] = static_cast<float>(state_ >> 8) / 16777216.0f - 0.5f;
    }
  }

 private:
  std::uint32_t state_ = 12345;
};

using ReverbValues = std::array<int, 4>;  // as the page hands them over
using ChorusValues = std::array<int, 7>;

// The page's fourth value is in thousandths: 500 becomes a ratio of 0.5.
sound::ReverbSettings reverbSettings(const ReverbValues& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), v[3] / 1000.0f};
}
// Values 4 and 6 stay integers. The others need the cast, since braces refuse an int variable
// where a float is wanted.
sound::ChorusSettings chorusSettings(const ChorusValues& v) {
  return {static_cast<float>(v[0]),
          static_cast<float>(v[1]),
          static_cast<float>(v[2]),
          static_cast<float>(v[3]),
          v[4],
          static_cast<float>(v[5]),
          v[6]};
}

// What the output should play: the signal through the effects the page
// should have on it. An effect made last processes first, as the output
// mixer orders them.
class ExpectedOutput {
 public:
  // The rate has to be that of the running output, because the effects are made for it. No effect
  // exists until reverb() or chorus() is given values.
  explicit ExpectedOutput(double sampleRate) : sampleRate_(sampleRate) {}
  void reverb(std::optional<ReverbValues> values) {
    place(reverb_, values ? std::optional(reverbSettings(*values)) : std::nullopt,
          [this] { return sound::makeReverb(sampleRate_); });
  }
  void chorus(std::optional<ChorusValues> values) {
    place(chorus_, values ? std::optional(chorusSettings(*values)) : std::nullopt,
          [this] { return sound::makeChorus(sampleRate_); });
  }
  // Whole blocks are rendered, so frames must be a multiple of kBlockFrames or the last block
  // would run past the buffer. The usual 2048 frames make 32 blocks.
  std::vector<float> render(int frames) {
    std::vector<float> out(2 * frames);
    for (int done = 0; done < frames; done += kBlockFrames) {
      float* block = out.data() + 2 * done;
      signal_.render(block, kBlockFrames);
      // Each effect works in place on what the one before it left in the block, so the order of
      // chain_ is part of the sound.
      for (sound::Dsp* dsp : chain_) dsp->process(block, kBlockFrames);
    }
    return out;
  }

 private:
  // Brings one effect to the wanted state: no settings drops it, settings make it if absent and
  // tune it either way.
  template <typename Effect, typename Settings, typename Make>
  void place(std::unique_ptr<Effect>& effect, const std::optional<Settings>& settings, Make make) {
    if (!settings) {
      // The pointer leaves the chain before the effect is destroyed, so the chain holds no
      // dangling entry. For an effect already absent this removes nothing.
      chain_.erase(std::remove(chain_.begin(), chain_.end(), effect.get()), chain_.end());
      effect.reset();
      return;
    }
    // A running effect is kept and merely retuned, so the sound still inside it carries on. Making
    // a new one here would lose that and differ from the output.
    if (!effect) {
      effect = make();
      // Reverb made first and chorus second gives the chain chorus, reverb.
      chain_.insert(chain_.begin(), effect.get());
    }
    effect->setSettings(*settings);
  }

  double sampleRate_;
  Signal signal_;
  std::unique_ptr<sound::Reverb> reverb_;
  std::unique_ptr<sound::Chorus> chorus_;
  // Borrowed pointers to the two effects above, in processing order.
  std::vector<sound::Dsp*> chain_;
};

// Same order as ReverbValues, so index i means the same in the slider names, the shown values and
// the stored ones.
const char* const kReverbSliders[] = {"cbreverb_InGain", "cbreverb_ReverbMix", "cbreverb_ReverbTime",
                                      "cbreverb_HighFreqRTRatio"};
// In the order the effect takes them.
const char* const kChorusSliders[] = {"cbchorus_WetDryMix", "cbchorus_Depth", "cbchorus_Feedback", "cbchorus_Frequency",
                                      "cbchorus_Waveform",  "cbchorus_Delay", "cbchorus_Phase"};

constexpr ReverbValues kStoredReverb = {-6, -3, 800, 500};
constexpr ChorusValues kStoredChorus = {50, 40, 30, 3, 1, 10, 1};

class EffectsPageWindow : public SettingsPanel {
 protected:
  // The backend is installed here, ahead of SetUp, which starts the hardware on it. Ownership
  // moves to the installer; the plain pointer is kept for pulling sound later.
  EffectsPageWindow() {
    auto audio = std::make_unique<sound::OfflineAudio>();
    offline = audio.get();
    audio->addDevice(sound::DeviceRole::systemDefault, "Default");
    sound::installAudioBackend(std::move(audio));
  }
  // The default device at full volume, nothing on the output but the
  // test's signal and the two effects as stored.
  void SetUp() override {
    SettingsPanel::SetUp();
    // The record is changed and the hardware restarted under one hold of the engine lock.
    lockEngine();
    TavuMateriel& hw = hardware();
    hw.bassasio = -1;
    hw.audioVol = 127;
    hw.porton[kSynthPort] = 0;
    hw.porton[kAudioInstrumentPort] = 0;
    hw.reverb = 1;
    store(kStoredReverb, kStoredChorus);
    hw.chorus = 1;
    ASSERT_TRUE(restartHardware());
    unlockEngine(false, false);
    {
      // The mixer is changed under the engine mutex. The added signal stays at its first sample
      // until a test pulls frames, just like the copy in ExpectedOutput.
      std::lock_guard engine(engineMutex);
      ASSERT_TRUE(audioOutput().outputMixer->addSource(std::make_unique<Signal>()));
    }
    // Made after the restart, when the output's rate is known. The reverb goes in before the
    // chorus, as the order of the two calls decides which processes first.
    expected = std::make_unique<ExpectedOutput>(audioOutput().audioSampleRate);
    expected->reverb(kStoredReverb);
    expected->chorus(kStoredChorus);
  }
  TavuMateriel& hardware() { return *currentSolution->hardware; }
  // Writes the values but not the on/off switches, and the caller holds the engine lock. The index
  // order must stay that of storedReverb() and storedChorus().
  void store(const ReverbValues& r, const ChorusValues& c) {
    TavuMateriel& hw = hardware();
    hw.reverb_InGain = r[0];
    hw.reverb_ReverbMix = r[1];
    hw.reverb_ReverbTime = r[2];
    hw.reverb_HighFreqRTRatio = r[3];
    hw.chorus_WetDryMix = c[0];
    hw.chorus_Depth = c[1];
    hw.chorus_Feedback = c[2];
    hw.chorus_Frequency = c[3];
    hw.chorus_Waveform = c[4];
    hw.chorus_Delay = c[5];
    hw.chorus_Phase = c[6];
  }
  ReverbValues storedReverb() {
    const TavuMateriel& hw = hardware();
    return {hw.reverb_InGain, hw.reverb_ReverbMix, hw.reverb_ReverbTime, hw.reverb_HighFreqRTRatio};
  }
  ChorusValues storedChorus() {
    const TavuMateriel& hw = hardware();
    return {hw.chorus_WetDryMix, hw.chorus_Depth, hw.chorus_Feedback, hw.chorus_Frequency,
            hw.chorus_Waveform,  hw.chorus_Delay, hw.chorus_Phase};
  }
  void openPage() {
    frame->notebook->SetSelection(hardwareDocument);
    settle(20);
    const wxTreeItemId item = findTreeItem(*hardwareTreeCtrl, kindReverbChorusHeading, nullptr);
    ASSERT_TRUE(item.IsOk());
    hardwareTreeCtrl->SelectItem(item);
    settle(20);
    ASSERT_EQ(panel().shownPage(), pageReverbChorus);
  }
  // N comes from the name table, so the result has the type of ReverbValues or ChorusValues and
  // compares with them directly.
  template <std::size_t N>
  std::array<int, N> shown(const char* const (&names)[N]) {
    std::array<int, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = control<wxSlider>(names[i])->GetValue();
    return values;
  }
  static void slide(wxSlider* slider, int value) {
    // SetValue sends no event by itself, so the slider event a user's drag would cause is built
    // and sent by hand.
    slider->SetValue(value);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(value);
    slider->ProcessWindowEvent(event);
  }
  // The next frames of the output against the expected sound.
  void expectHeard(const std::string& what, int frames = 2048) {
    // Both sides go on from where the previous call stopped. A setting that differed for one call
    // can therefore still show in later ones.
    const std::vector<float> heard = offline->pull(frames);
    const std::vector<float> wanted = expected->render(frames);
    // The sizes must match first, because the loop indexes both buffers by the length of one.
    ASSERT_EQ(heard.size(), wanted.size()) << what;
    float worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) worst = std::max(worst, std::abs(heard[i] - wanted[i]));
    EXPECT_LT(worst, 1e-6f) << what;
  }
  // The document's own mark, separate from okEnabled(), which tells of edits waiting on the page.
  bool hardwareModified() { return *documentModified(*currentSolution, hardwareDocument) != 0; }

  sound::OfflineAudio* offline = nullptr;
  std::unique_ptr<ExpectedOutput> expected;
};
}  // namespace

TEST_F(EffectsPageWindow, OpeningThePagePutsTheRecordsEffectsOnTheOutput) {
  expectHeard("as the hardware started");
  // A ratio of 0 lies below what the slider can show, which sets the stored value apart from the
  // shown one.
  const ReverbValues reverb = {-20, -10, 2000, 0};
  lockEngine();
  store(reverb, kStoredChorus);
  // The record changes without a restart, so the output keeps its old effects until the page
  // opens.
  hardware().chorus = 0;
  unlockEngine(false, false);

  openPage();
  EXPECT_TRUE(control<wxCheckBox>("cxreverb")->GetValue());
  EXPECT_FALSE(control<wxCheckBox>("cxchorus")->GetValue());
  EXPECT_EQ(shown(kReverbSliders), (ReverbValues{-20, -10, 2000, 1})) << "the nearest the ratio slider offers";
  EXPECT_EQ(shown(kChorusSliders), kStoredChorus);
  for (const char* name : kChorusSliders) EXPECT_FALSE(control<wxSlider>(name)->IsEnabled()) << name;
  EXPECT_FALSE(okEnabled());
  // The effect follows the slider, not the record: 1 is a ratio of 0.001, where the record holds
  // 0.
  expected->reverb(ReverbValues{-20, -10, 2000, 1});
  expected->chorus(std::nullopt);
  expectHeard("the record's reverb, no chorus");
}

TEST_F(EffectsPageWindow, EachSliderTunesItsEffectAsItMoves) {
  openPage();
  expectHeard("opened");
  ReverbValues reverb = kStoredReverb;
  ChorusValues chorus = kStoredChorus;
  const struct {
    const char* slider;
    int value;
  } moves[] = {{"cbreverb_InGain", -30},      {"cbreverb_ReverbMix", -12},
               {"cbreverb_ReverbTime", 2500}, {"cbreverb_HighFreqRTRatio", 100},
               {"cbchorus_WetDryMix", 90},    {"cbchorus_Depth", 100},
               {"cbchorus_Feedback", 70},     {"cbchorus_Frequency", 8},
               {"cbchorus_Waveform", 0},      {"cbchorus_Delay", 3},
               {"cbchorus_Phase", 4}};
  for (const auto& move : moves) {
    slide(control<wxSlider>(move.slider), move.value);
    // The names are compared as strings, since comparing the two char pointers would compare
    // addresses. A move matches one entry in one of the two tables.
    for (std::size_t i = 0; i < reverb.size(); ++i)
      if (kReverbSliders[i] == std::string(move.slider)) reverb[i] = move.value;
    for (std::size_t i = 0; i < chorus.size(); ++i)
      if (kChorusSliders[i] == std::string(move.slider)) chorus[i] = move.value;
    // The moves add up: by the last one, all eleven values differ from the stored ones, and both
    // effects are still the ones first made.
    expected->reverb(reverb);
    expected->chorus(chorus);
    expectHeard(move.slider);
  }
  EXPECT_TRUE(okEnabled());
  EXPECT_EQ(storedReverb(), kStoredReverb) << "the record waits for OK";
  EXPECT_EQ(storedChorus(), kStoredChorus);
}

// Off, an effect's sliders are greyed and it leaves the output; on again,
// it comes back new, with what its sliders show.
TEST_F(EffectsPageWindow, ABoxTakesItsEffectOffAndPutsItBack) {
  openPage();
  slide(control<wxSlider>("cbreverb_ReverbTime"), 1500);
  slide(control<wxSlider>("cbchorus_Depth"), 80);
  const ReverbValues reverb = {-6, -3, 1500, 500};
  const ChorusValues chorus = {50, 80, 30, 3, 1, 10, 1};
  expected->reverb(reverb);
  expected->chorus(chorus);
  expectHeard("tuned");

  tick(control<wxCheckBox>("cxreverb"), false);
  for (const char* name : kReverbSliders) EXPECT_FALSE(control<wxSlider>(name)->IsEnabled()) << name;
  // Switching one effect off leaves the other's sliders usable.
  for (const char* name : kChorusSliders) EXPECT_TRUE(control<wxSlider>(name)->IsEnabled()) << name;
  expected->reverb(std::nullopt);
  expectHeard("no reverb");
  tick(control<wxCheckBox>("cxchorus"), false);
  expected->chorus(std::nullopt);
  expectHeard("neither");

  // The reverb returns before the chorus, so the chorus is again made last and processes first.
  tick(control<wxCheckBox>("cxreverb"), true);
  for (const char* name : kReverbSliders) EXPECT_TRUE(control<wxSlider>(name)->IsEnabled()) << name;
  // A new effect with a reverb time of 1500 from the slider, not the 800 still in the record.
  expected->reverb(reverb);
  expectHeard("the reverb again, as its sliders show");
  tick(control<wxCheckBox>("cxchorus"), true);
  expected->chorus(chorus);
  expectHeard("both again");
  EXPECT_EQ(hardware().reverb, 1);
  EXPECT_TRUE(okEnabled());
}

TEST_F(EffectsPageWindow, AnnulerPutsTheStoredSoundBack) {
  openPage();
  slide(control<wxSlider>("cbreverb_InGain"), -40);
  tick(control<wxCheckBox>("cxchorus"), false);
  // One slider moved, so the other three values are as stored.
  expected->reverb(ReverbValues{-40, -3, 800, 500});
  expected->chorus(std::nullopt);
  expectHeard("edited");

  press(frame->cancelButton);
  EXPECT_FALSE(okEnabled());
  EXPECT_TRUE(control<wxCheckBox>("cxchorus")->GetValue());
  EXPECT_EQ(shown(kReverbSliders), kStoredReverb);
  // The reverb was running and is retuned in place, while the chorus was off and is made new, at
  // the front of the chain.
  expected->reverb(kStoredReverb);
  expected->chorus(kStoredChorus);
  expectHeard("as stored");
}

TEST_F(EffectsPageWindow, OkStoresWhatIsHeardAndAsksNoRestart) {
  openPage();
  slide(control<wxSlider>("cbchorus_Feedback"), 5);
  slide(control<wxSlider>("cbreverb_ReverbMix"), -50);
  // No sound is pulled between these edits, so the expected side can go straight to the final
  // state.
  tick(control<wxCheckBox>("cxreverb"), false);
  press(frame->okButton);
  EXPECT_TRUE(dialogs.asked().empty()) << "nothing to restart";
  EXPECT_TRUE(hardwareModified());
  EXPECT_FALSE(okEnabled());
  EXPECT_EQ(hardware().reverb, 0);
  EXPECT_EQ(hardware().chorus, 1);
  // The mix of -50 is stored although the reverb is switched off: the box and the sliders are kept
  // apart.
  EXPECT_EQ(storedReverb(), (ReverbValues{-6, -50, 800, 500}));
  EXPECT_EQ(storedChorus(), (ChorusValues{50, 40, 5, 3, 1, 10, 1}));
  expected->reverb(std::nullopt);
  expected->chorus(ChorusValues{50, 40, 5, 3, 1, 10, 1});
  expectHeard("as saved");
}

// "Defaut" writes the record at once, inside the engine lock: while another
// thread holds the engine mutex, the record stays as it was.
TEST_F(EffectsPageWindow, DefautWritesTheRecordUnderTheEngineLock) {
  openPage();
  tick(control<wxCheckBox>("cxchorus"), false);
  std::promise<void> holding;
  ReverbValues seenWhileHeld{};
  std::thread holder([&] {
    std::lock_guard engine(engineMutex);
    // Signalled after the mutex is taken, so the button is pressed while the engine is certainly
    // held.
    holding.set_value();
    // Time for the button's handler to reach the lock. A write made without it would show in the
    // values read next.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    seenWhileHeld = storedReverb();
  });
  holding.get_future().wait();
  press(control<wxButton>("bprogasio"));
  // The join comes before the read of seenWhileHeld, which the other thread writes.
  holder.join();
  EXPECT_EQ(seenWhileHeld, kStoredReverb);

  const ReverbValues defaults = {0, 0, 500, 0};
  const ChorusValues chorusDefaults = {50, 25, 0, 0, 1, 0, 1};
  EXPECT_EQ(storedReverb(), defaults);
  EXPECT_EQ(storedChorus(), chorusDefaults);
  EXPECT_EQ(hardware().chorus, 1) << "the boxes are not the button's";
  EXPECT_FALSE(control<wxCheckBox>("cxchorus")->GetValue());
  EXPECT_EQ(shown(kReverbSliders), (ReverbValues{0, 0, 500, 1}));
  EXPECT_TRUE(okEnabled());
  EXPECT_FALSE(hardwareModified()) << "not before OK";
  // The record's ratio of 0 again shows, and sounds, as 1.
  expected->reverb(ReverbValues{0, 0, 500, 1});
  expected->chorus(std::nullopt);
  expectHeard("the defaults");

  // Cancel reads the record back, and that already holds the defaults. Just the chorus box,
  // unticked on the page but 1 in the record, changes.
  press(frame->cancelButton);
  EXPECT_EQ(shown(kReverbSliders), (ReverbValues{0, 0, 500, 1})) << "the earlier values are gone";
  EXPECT_TRUE(control<wxCheckBox>("cxchorus")->GetValue());
  // The chorus is made anew with the default values; the reverb runs on, so nothing is said of it
  // here.
  expected->chorus(chorusDefaults);
  expectHeard("the defaults, with the stored chorus box");
}

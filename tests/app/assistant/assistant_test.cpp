// The first-run assistant driven as a new user drives it: its pages per
// mode and per installed piano bank, the refusals before the tests, the
// choices applied to the hardware, the two tests, the finish and the
// cancel.

#include "app/assistant/assistant.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "app/files/document_loading.h"
#include "app/files/document_saving.h"
#include "app/shell/window_globals.h"
#include "app/shell/window_titles.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/background_playback.h"
#include "engine/default_banks.h"
#include "engine/engine_locks.h"
#include "engine/hardware_startup.h"
#include "engine/records/document_kind.h"
#include "engine/solution.h"
#include "platform/clock/fake_clock.h"
#include "platform/midi/midi_ports.h"
#include "platform/sound/device_roles.h"
#include "platform/sound/offline_audio.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/tiny_soundfont.h"
#include "tests/support/x_display.h"
#include "ui/document_files.h"
#include "windows/score_window.h"
#include "windows/score_window_ids.h"

namespace fs = std::filesystem;
using platform::midi::Direction;

namespace {
// The labels the piano choice shows for the two banks. The tests compare them in order with what
// the box holds, the high-quality bank first and the MIDI-out devices behind both.
const char* const kHigh = "Dozidariv-Ozeri high quality";
const char* const kStandard = "Dozidariv-Ozeri standard";
const char* const kRefusedAudio = "Test the audio before going to the next step";
const char* const kRefusedPiano = "Test the piano before going to the next step";

// Sends the click straight to the button's own handler, so whatever the wizard does in answer is
// done when this returns. It looks neither at whether the button is enabled nor at whether it is
// visible. A missing button fails the test, but the assertion leaves only this helper: the caller
// runs on.
void press(wxWindow& wizard, int id) {
  wxWindow* button = wizard.FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  // wxWizard tells Next from Back by the object of the event, not by its id: without this line
  // neither would turn the page.
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// The labels of a radio box, top to bottom. A null box gives an empty list, so a page that offers
// no choice compares equal to an empty expectation.
std::vector<std::string> choices(const wxRadioBox* box) {
  std::vector<std::string> all;
  if (box)
    for (unsigned i = 0; i < box->GetCount(); ++i) all.push_back(box->GetString(i).utf8_string());
  return all;
}

// What the audio test asked to play.
std::mutex playedMutex;
// Lives as long as the program, so what one test recorded is still here for the next: a test that
// reads it empties it first.
std::vector<std::string> played;
// Put in place of the background playback's file opener: notes the path, then opens the file as
// usual, so that the playback under test goes on unchanged.
std::unique_ptr<platform::sound::AudioFileSource> recordOpening(const std::string& path, double rate,
                                                                platform::Problem& error) {
  {
    // Held for the note alone and not for the opening below, as the opening may be slow and the
    // test thread takes the same mutex to read the list.
    std::lock_guard lock(playedMutex);
    played.push_back(path);
  }
  return platform::sound::AudioFileSource::open(path, rate, error);
}
}  // namespace

// Points the default banks at files in the test's own home, which do not exist until
// installBanks() writes them, so that each test decides which pianos the wizard finds. A test sets
// up banks, devices and configuration, calls open(), then hands runWizard() a function that works
// the wizard while it is open. The expectations on the wizard's pages belong inside that function,
// those on what it left behind come after it.
class AssistantTest : public MainWindowTest {
 protected:
  // The copy is taken in the initialiser, before the body changes the shared banks; the destructor
  // puts it back, or later tests would look for banks in a home that is not theirs.
  AssistantTest() : savedBanks(defaultBanks()) {
    defaultBanks().highQuality = home.file("banks/high.sf2");
    defaultBanks().standard = home.file("banks/standard.sf2");
    fs::create_directories(home.path() / "banks");
  }
  ~AssistantTest() override { defaultBanks() = savedBanks; }

  // Adds banks and never takes one away: a test that goes through several cases in one home
  // deletes the files of the last case first.
  void installBanks(bool high, bool standard) {
    if (high) writeTinySoundfont(defaultBanks().highQuality, {{0, 0}});
    if (standard) writeTinySoundfont(defaultBanks().standard, {{0, 0}});
  }
  // The MIDI-out devices of the machine, in place of the fixture's.
  void useOutputs(const std::vector<std::string>& names) {
    // The plain pointer is taken before the backend is moved away, and is how a test reads what
    // was sent afterwards. It points into the installed backend, so installing another makes it
    // stale.
    auto midi = std::make_unique<platform::midi::LoopbackMidi>();
    loopback = midi.get();
    midi->addDevice(Direction::input, "Keyboard");
    for (const std::string& name : names) midi->addDevice(Direction::output, name);
    platform::midi::installBackend(std::move(midi));
  }
  // Runs the wizard of `mode` and works it with `drive` while it is open.
  void runWizard(int mode, std::function<void(tavuWizard&)> drive) {
    // Shows that the wizard really opened. Without this check a runAssistant() that returned at
    // once would skip all the expectations inside `drive` and the test would pass.
    bool driven = false;
    // Queued before the wizard opens, since runAssistant() does not come back until it is closed.
    // The callback holds `driven` and `drive` by reference, which works because it runs inside
    // that call.
    dialogs.give({wxID_NONE, -1, [&](wxDialog& dialog) {
                    driven = true;
                    // A cast to a reference throws when the dialog is anything but the wizard, so
                    // another box opening first cannot be mistaken for it.
                    drive(dynamic_cast<tavuWizard&>(dialog));
                  }});
    runAssistant(*frame, mode);
    EXPECT_TRUE(driven);
  }
  // The pages the wizard goes through, by name.
  static std::vector<std::string> chain(tavuWizard& wizard) {
    // Pages are told apart by address. A page in the chain that is not among these seven makes
    // at() throw, so a new page has to be named here before the tests can pass.
    const std::map<wxWizardPage*, std::string> names{{wizard.firstPage, "first"},       {wizard.audioPage, "audio"},
                                                     {wizard.pianoPage, "piano"},       {wizard.midiInPage, "midi in"},
                                                     {wizard.notationPage, "notation"}, {wizard.scorePage, "score"},
                                                     {wizard.keysPage, "keys"}};
    std::vector<std::string> pages;
    // Follows the links without showing a page, so neither the refusals nor the tests of the pages
    // come into play.
    for (wxWizardPage* page = wizard.firstPage; page; page = page->GetNext()) pages.push_back(names.at(page));
    return pages;
  }
  // The notation and score pages both come out as "other", so a test cannot tell them apart by
  // this.
  static std::string pageOf(tavuWizard& wizard) {
    wxWizardPage* page = wizard.GetCurrentPage();
    if (page == wizard.audioPage) return "audio";
    if (page == wizard.pianoPage) return "piano";
    if (page == wizard.midiInPage) return "midi in";
    if (page == wizard.keysPage) return "keys";
    if (page == wizard.firstPage) return "first";
    return "other";
  }
  // The texts of the boxes shown so far, oldest first. The wizard itself is among the dialogs
  // asked but carries no message, so it is left out and the counts are of message boxes alone.
  std::vector<std::string> messagesAsked() const {
    std::vector<std::string> messages;
    for (const DialogAnswers::Asked& asked : dialogs.asked())
      if (!asked.message.empty()) messages.push_back(asked.message);
    return messages;
  }
  // A missing key reads as true, so a test that expects false also proves that the value was
  // written.
  bool flag(const char* key) const { return frame->configStore->ReadBool(key, true); }

  // The banks as they were before the test, put back by the destructor.
  DefaultBanks savedBanks;
};

// Opens the wizard once per case and reads its chain of pages, its piano choices and its two test
// flags as they stand before anything is pressed.
TEST_F(AssistantTest, ItsPagesFollowTheModeTheBanksAndTheMidiOutDevices) {
  struct Case {
    const char* what;
    // 0 runs the assistant, 1 the examples, which have the first, score and keys pages alone.
    int mode;
    bool high, standard;
    std::vector<std::string> outputs;
    std::vector<std::string> pages;
    std::vector<std::string> pianos;
    // Whether the piano counts as tested from the start: true where there is nothing to choose,
    // since a test could then never be passed and would hold the user back.
    bool pianoTested;
  };
  const std::vector<std::string> all{"first", "audio", "piano", "midi in", "notation", "score", "keys"};
  const std::vector<std::string> noAudio{"first", "piano", "midi in", "notation", "score", "keys"};
  // The audio page appears with at least one bank installed, as a MIDI-out device needs no audio
  // output. In the last but one case the device's name holds "gS": it is passed over whatever the
  // case of the letters, which leaves no piano, as with no device at all.
  const Case cases[] = {
      {"both banks (case A)", 0, true, true, {"Expander"}, all, {kHigh, kStandard, "Expander"}, false},
      {"the standard bank only", 0, false, true, {"Expander"}, all, {kStandard, "Expander"}, false},
      {"no bank, a MIDI-out device (case C)", 0, false, false, {"Expander"}, noAudio, {"Expander"}, false},
      {"no bank, no device (case B)", 0, false, false, {}, noAudio, {}, true},
      {"no bank, only a GS synthesiser (case B)", 0, false, false, {"Soft gS Wavetable"}, noAudio, {}, true},
      {"the examples", 1, true, true, {"Expander"}, {"first", "score", "keys"}, {kHigh, kStandard, "Expander"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The home is shared by the cases of the loop: the banks of the case before would otherwise
    // still be found.
    fs::remove_all(home.path() / "banks");
    fs::create_directories(home.path() / "banks");
    installBanks(c.high, c.standard);
    useOutputs(c.outputs);
    open();
    runWizard(c.mode, [&](tavuWizard& wizard) {
      EXPECT_EQ(chain(wizard), c.pages);
      EXPECT_EQ(choices(wizard.pianoChoice), c.pianos);
      // With no piano there is no box at all, rather than an empty one. choices() gives an empty
      // list for both, so the pointer is looked at too.
      EXPECT_EQ(wizard.pianoChoice == nullptr, c.pianos.empty());
      EXPECT_EQ(wizard.pianoTested, c.pianoTested);
      // Without a bank the audio page is not in the chain, so its test has to count as done.
      EXPECT_EQ(wizard.audioTested, !c.high && !c.standard);
      // Closes the wizard, without which runAssistant() would not return.
      press(wizard, wxID_CANCEL);
    });
    EXPECT_TRUE(close(true));
  }
}

// Walks from the first page to the MIDI-in page, trying to go on before each test and again after
// it, then checks the boxes this brought up in their order.
TEST_F(AssistantTest, TheAudioAndPianoPagesAreLeftForwardOnlyAfterTheirTestAndItsWarningComesOnce) {
  installBanks(true, true);
  open();
  runWizard(0, [&](tavuWizard& wizard) {
    press(wizard, wxID_FORWARD);
    ASSERT_EQ(pageOf(wizard), "audio");
    dialogs.give({wxID_OK});
    press(wizard, wxID_FORWARD);
    EXPECT_EQ(pageOf(wizard), "audio") << "refused before the test";
    press(wizard, wxID_BACKWARD);
    EXPECT_EQ(pageOf(wizard), "first") << "going back is never refused";
    press(wizard, wxID_FORWARD);
    // Run twice on purpose: the warning may come with the first run and not with the second, which
    // the count of messages below shows.
    for (int test = 0; test < 2; ++test) press(wizard, ID_WIZARD_AUDIO_TEST);
    press(wizard, wxID_FORWARD);
    ASSERT_EQ(pageOf(wizard), "piano");
    press(wizard, wxID_FORWARD);
    EXPECT_EQ(pageOf(wizard), "piano");
    for (int test = 0; test < 2; ++test) press(wizard, ID_WIZARD_PIANO_TEST);
    press(wizard, wxID_FORWARD);
    EXPECT_EQ(pageOf(wizard), "midi in");
    press(wizard, wxID_CANCEL);
  });
  const std::vector<std::string> messages = messagesAsked();
  // Two refusals and two warnings. Had each test shown its box on both runs, there would be six.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], kRefusedAudio);
  // Searching backwards from position 0 can match at the very start alone, so this is a "starts
  // with". The rest of the text depends on the audio output and is compared whole in another test.
  EXPECT_EQ(messages[1].rfind("THE SOUND MUST BE PERFECT", 0), 0u) << messages[1];
  EXPECT_EQ(messages[2], kRefusedPiano);
  EXPECT_EQ(messages[3].rfind("THE PIANO MUST SOUND PERFECT", 0), 0u) << messages[3];
  // Each test's box is titled as its button.
  std::vector<std::string> titles;
  // The prefix picks out the two warnings: the refusals begin with "Test".
  for (const DialogAnswers::Asked& asked : dialogs.asked())
    if (asked.message.rfind("THE ", 0) == 0) titles.push_back(asked.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Audio test", "Piano test"}));
}

// Calls the wizard's own method for applying the choice, so no test has to be run first, then
// looks at the ports and settings it left in the hardware document.
TEST_F(AssistantTest, ApplyingThePianoChoiceLeavesOnlyTheChosenPortOn) {
  struct Case {
    const char* what;
    bool banks;
    std::vector<std::string> outputs;
    int selection;  // -1: no choice offered
    int portOn;     // -1: none
    int device;     // of MIDI-out port 0
    bool highQuality;
  };
  // Only devices 0 to 3 are looked at, and never one that calls itself GS.
  const std::vector<std::string> six{"Expander", "Roland GS", "Piano A", "Piano B", "Piano C", "Piano D"};
  // The selection counts the labels in the box, the device counts the machine's outputs. The box
  // holds the two banks, then devices 0, 2 and 3, as device 1 is a GS one. So selection 2 is
  // device 0, and selection 4, "Piano B", is device 3. Either bank turns on port 5 instead.
  const Case cases[] = {
      {"the high-quality bank", true, six, 0, 5, -1, true},
      {"the standard bank", true, six, 1, 5, -1, false},
      {"the first device", true, six, 2, 0, 0, false},
      {"the third device offered", true, six, 4, 0, 3, false},
      {"nothing to choose (case B)", false, {}, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home.path() / "banks");
    fs::create_directories(home.path() / "banks");
    if (c.banks) installBanks(true, true);
    useOutputs(c.outputs);
    open();
    runWizard(0, [&](tavuWizard& wizard) {
      if (c.banks) {
        EXPECT_EQ(choices(wizard.pianoChoice),
                  (std::vector<std::string>{kHigh, kStandard, "Expander", "Piano A", "Piano B"}));
      }
      // With nothing offered the box is null and must not be touched.
      if (c.selection >= 0) wizard.pianoChoice->SetSelection(c.selection);
      wizard.applyWizardPianoChoice();
      const TavuMateriel& hw = *currentSolution->hardware;
      // Goes over every port, so that one left on from before is caught as well as the wrong one
      // turned on. With -1 no port matches and all must be off.
      for (int port = 0; port < kOutputPorts; ++port) EXPECT_EQ(hw.porton[port] != 0, port == c.portOn) << port;
      // The device means something for port 0 alone; the other cases hold -1 as a filler.
      if (c.portOn == 0) {
        EXPECT_EQ(hw.midiOutDevice[0], c.device);
      }
      // Port 5 plays the banks. The two differ in their flag and in both sustain settings: 50 and
      // 64 for the high-quality bank, 0 and -1 for the standard one.
      if (c.portOn == 5) {
        EXPECT_EQ(hw.hqsf2, c.highQuality);
        EXPECT_EQ(hw.bassmidisf2, "");
        EXPECT_EQ(hw.bassvolsustain, c.highQuality ? 50 : 0);
        EXPECT_EQ(hw.bassddbsustain, c.highQuality ? 64 : -1);
        EXPECT_EQ(hw.bassasio, kAnyFreeDevice);
      }
      press(wizard, wxID_CANCEL);
    });
    EXPECT_TRUE(close(true));
  }
}

// Plays the piano test on a clock the test moves by hand and compares what reached the loopback
// device with the expected figure, step by step.
TEST_F(AssistantTest, ThePianoTestPlaysItsFigureOnTheChosenDeviceAtItsDelays) {
  // Declared before the window opens, so that the engine's threads take their time from it from
  // the start, and destroyed after everything declared below.
  platform::ScopedFakeClock clock;
  open();
  runWizard(0, [&](tavuWizard& wizard) {
    ASSERT_NE(wizard.pianoChoice, nullptr);
    wizard.pianoChoice->SetStringSelection("Expander");
    dialogs.give({wxID_OK});
    // Taken before the press: the delays of the figure count from here.
    const platform::TimeMs start = clock->now();
    press(wizard, ID_WIZARD_PIANO_TEST);
    // 1020 steps of 5 ms, which ends 100 ms after the last step of the figure at 5000.
    for (int ms = 0; ms < 5100; ms += 5) {
      clock->advance(5);
      // Lets the clock thread finish its work and go back to sleep before time moves again.
      // Otherwise several steps could pass before it looks, and its messages would bear a later
      // time than they should. The 200 ms are real time and bound the wait.
      clock->waitForSleepers(1, std::chrono::milliseconds(200));
    }
    struct Heard {
      int delay;
      int status;  // the kind, without the channel
      int data1, data2;
    };
    // The sustain pedal (controller 64) goes down at 500; a bass note, 36, sounds from 510 to
    // 1500; the chord 60, 64, 67 is struck 50 ms apart from 1700 and released together at 2300;
    // the pedal comes up at 5000. A 64 after 0xB0 is thus the pedal, and after 0x90 a key.
    const Heard figure[] = {{500, 0xB0, 64, 127}, {510, 0x90, 36, 110}, {1500, 0x80, 36, 0}, {1700, 0x90, 60, 64},
                            {1750, 0x90, 64, 64}, {1800, 0x90, 67, 64}, {2300, 0x80, 60, 0}, {2300, 0x80, 64, 0},
                            {2300, 0x80, 67, 0},  {5000, 0xB0, 64, 0}};
    // The engine may send a pedal on each channel of the voice and a
    // release twice: each step is heard first at its delay.
    std::map<int, int> channelOf;  // note: the channel its note-on used
    // The bass note and the three of the chord make four: a note struck twice, which the search
    // below would let through, shows here.
    int noteOns = 0;
    // A first pass over all messages, so that the channel of each note is known before its release
    // is looked at.
    for (const auto& message : loopback->sent()) {
      const int kind = message.bytes[0] & 0xF0;
      if (kind == 0x90 && message.bytes[2] > 0) {
        ++noteOns;
        channelOf[message.bytes[1]] = message.bytes[0] & 0x0F;
      }
    }
    EXPECT_EQ(noteOns, 4);
    // Searches all that was sent for each step, rather than comparing two lists in order, because
    // the engine may add messages of its own.
    for (const Heard& step : figure) {
      SCOPED_TRACE(step.delay);
      bool found = false;
      for (const auto& message : loopback->sent()) {
        const int kind = message.bytes[0] & 0xF0;
        const bool off = kind == 0x80 || (kind == 0x90 && message.bytes[2] == 0);
        // MIDI allows a release to be sent as a note-on of velocity 0, so both forms are brought
        // to 0x80 before the comparison.
        if ((off ? 0x80 : kind) != step.status || message.bytes[1] != step.data1) continue;
        // The velocity of a release is not compared, as the two forms need not carry the same one.
        if (!off && message.bytes[2] != step.data2) continue;
        // The first step is due at 500, so nothing of the figure is lost by this.
        if (message.timeMs - start < 400) continue;  // the restart's own resets
        if (off) {
          EXPECT_EQ(message.bytes[0] & 0x0F, channelOf[step.data1]) << "the channel its note-on used";
        }
        // The first match alone is held to the delay, within one step of the clock; repeats may
        // come later. The channel above is checked on each release, repeats included.
        if (!found) {
          EXPECT_NEAR(static_cast<int>(message.timeMs - start), step.delay, 5);
        }
        found = true;
      }
      EXPECT_TRUE(found);
    }
    press(wizard, wxID_CANCEL);
  });
  // The clock thread sleeps on the fake clock: the window goes first.
  EXPECT_TRUE(close(true));
}

// Replaces the opener behind background playback for the length of the test, to learn which file
// the audio test plays.
TEST_F(AssistantTest, TheAudioTestPlaysTheTestSoundAfterApplyingTheChoices) {
  installBanks(true, true);
  auto& openers = backgroundFileOpeners();
  const auto previous = openers.audioFile;
  // In place before the window opens and the test is pressed, so that no opening slips past it.
  openers.audioFile = recordOpening;
  played.clear();
  open();
  runWizard(0, [&](tavuWizard& wizard) {
    dialogs.give({wxID_OK});
    press(wizard, ID_WIZARD_AUDIO_TEST);
    EXPECT_TRUE(wizard.audioTested);
    EXPECT_EQ(currentSolution->hardware->porton[5], 1) << "the choices applied";
    press(wizard, wxID_CANCEL);
  });
  // The file may still be opening on another thread when the wizard closes. Waiting here keeps the
  // opener from being swapped back too early and the list from being read before the path is in
  // it.
  waitForBackgroundStarts();
  openers.audioFile = previous;
  std::lock_guard lock(playedMutex);
  // Comparing the whole list also shows that nothing else was opened through this opener.
  EXPECT_EQ(played, std::vector<std::string>{dataFolder() + "/sorvalinte.wav"});
  // The record holds what was asked for, whether or not it could be opened; this shows that the
  // file is there.
  EXPECT_TRUE(fs::exists(dataFolder() + "/sorvalinte.wav"));
}

// Takes the assistant to its end with choices made on several pages, then checks the
// configuration, the documents in memory and the score window.
TEST_F(AssistantTest, FinishingStoresTheChoicesAndOpensTheChosenExample) {
  installBanks(true, true);
  // Written before the start, so that the program finds one setting that has to survive the reset
  // and one that has to go.
  storeConfig([](wxConfigBase& config) {
    config.Write("gui/language", 56);
    config.Write("fic/score", "elsewhere.tvp");
  });
  open();
  const BeginnerList& list = currentSolution->beginnerList;
  // An assertion rather than an expectation, because entries 1 and 2 of the list are read below.
  ASSERT_EQ(list.count, 3) << "the examples installed with the program";
  runWizard(0, [&](tavuWizard& wizard) {
    EXPECT_EQ(frame->fileHistory->GetHistoryFile(0).utf8_string(), list.file[2]) << "the last example on top";
    wizard.scoreList->SetSelection(1);
    // Selecting an entry from code sends no event in wxWidgets, so the one a user's click would
    // send is made by hand: the description follows from it.
    wxCommandEvent selected(wxEVT_LISTBOX, ID_WIZARD_SCORES);
    selected.SetInt(1);
    selected.SetEventObject(wizard.scoreList);
    wizard.scoreList->GetEventHandler()->ProcessEvent(selected);
    EXPECT_EQ(wizard.scoreInfo->GetValue().utf8_string(),
              "Traditional round.\nQuarter, eighth and half notes to follow the rhythm.");
    wizard.notationChoice->SetSelection(0);
    // One answer for the box of each of the two tests pressed below.
    dialogs.give({wxID_OK});
    dialogs.give({wxID_OK});
    press(wizard, ID_WIZARD_AUDIO_TEST);
    press(wizard, ID_WIZARD_PIANO_TEST);
    // Goes straight to the last page, so the refusals of the pages between are not met.
    wizard.ShowPage(wizard.keysPage);
    dialogs.give({wxID_YES});
    // On its last page wxWizard's Next button becomes Finish but keeps its id.
    press(wizard, wxID_FORWARD);
    EXPECT_FALSE(wizard.IsModal()) << "finished";
  });
  // The warnings of the two tests came earlier, so the question is the last message. It names the
  // score by its file, without the extension.
  EXPECT_EQ(messagesAsked().back(), "Replace Score 'elsewhere' with the example 'Brother John'?");
  EXPECT_FALSE(flag("view/intro"));
  EXPECT_FALSE(flag("view/beginner")) << "a finished assistant does not come back by itself";
  wxConfigBase& config = *frame->configStore;
  EXPECT_EQ(config.ReadLong("gui/language", -1), 56) << "the language chosen stays";
  EXPECT_FALSE(config.Exists("fic/score")) << "the other groups reset";
  EXPECT_TRUE(config.Exists("default/audiodriver")) << "written after the reset";
  EXPECT_EQ(currentSolution->filescore, list.file[1]);
  // Shows that the example's content was loaded and not merely its path stored.
  EXPECT_GT(currentSolution->score->systems.count(), 1) << "the example read";
  EXPECT_EQ(currentSolution->user->synthesisgraphical, 0);
  EXPECT_EQ(currentSolution->hardware->porton[5], 1) << "the saved hardware read back";
  EXPECT_TRUE(scoreWindow->IsShown());
}

// Leaves the wizard one page in, in both modes, within a single opening of the main window.
TEST_F(AssistantTest, CancellingAtAnyPageTurnsBothStartFlagsOff) {
  open();
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    // The cancel of the pass before turned the flag off: unless it is raised again, the second
    // pass would prove nothing.
    setBeginnerViewFlag(*frame, true);
    runWizard(mode, [&](tavuWizard& wizard) {
      press(wizard, wxID_FORWARD);
      press(wizard, wxID_CANCEL);
      EXPECT_FALSE(wizard.IsModal());
    });
    EXPECT_FALSE(flag("view/intro"));
    EXPECT_FALSE(flag("view/beginner"));
  }
}

// Marks one document as modified, then tries to finish twice: Cancel must keep the wizard open,
// and No must let it finish with nothing replaced.
TEST_F(AssistantTest, TheFinishAsksBeforeItWritesOrReplacesAModifiedDocument) {
  struct Case {
    const char* what;
    int mode;
    int modified;          // documentKind
    // The start of the expected text. For the score it stops at the quote before the example's
    // name, which therefore does not matter here.
    std::string question;  // empty: none
  };
  const Case cases[] = {
      {"the score, assistant", 0, scoreDocument, "Replace Score 'untitled' with the example '"},
      {"the score, examples", 1, scoreDocument, "Replace Score 'untitled' with the example '"},
      {"the hardware, examples", 1, hardwareDocument, "Hardware 'default': save before closing?"},
      {"the user, examples", 1, userDocument, "User 'default': save before closing?"},
      {"the translator, examples", 1, translatorDocument, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    // Read once the window is open, so that anything the start itself writes does not count.
    const auto hardwareWritten = fs::last_write_time(currentSolution->filehardware);
    runWizard(c.mode, [&](tavuWizard& wizard) {
      *documentModified(*currentSolution, c.modified) = 1;
      // Marks both tests as passed, so that nothing but the question can hold the finish back.
      wizard.pianoTested = wizard.audioTested = true;
      wizard.ShowPage(wizard.keysPage);
      dialogs.give({wxID_CANCEL});
      press(wizard, wxID_FORWARD);
      // With a question, the Cancel queued above answers it and the wizard stays. The translator
      // brings none: the first press finishes, and the Cancel is left over until the queue is
      // cleared at the end of the case.
      EXPECT_EQ(wizard.IsModal(), !c.question.empty()) << "Cancel keeps the wizard open";
      if (c.question.empty()) return;
      EXPECT_EQ(pageOf(wizard), "keys");
      dialogs.give({wxID_NO});
      press(wizard, wxID_FORWARD);
      EXPECT_FALSE(wizard.IsModal());
    });
    const std::vector<std::string> messages = messagesAsked();
    // One question for each of the two attempts, or none at all.
    ASSERT_EQ(messages.size(), c.question.empty() ? 0u : 2u);
    for (const std::string& message : messages) {
      EXPECT_EQ(message.rfind(c.question, 0), 0u) << message;
    }
    for (const DialogAnswers::Asked& asked : dialogs.asked()) {
      if (!asked.message.empty()) {
        EXPECT_TRUE(asked.style & wxCANCEL_DEFAULT) << "Return changes nothing";
      }
    }
    if (c.modified == scoreDocument) {
      EXPECT_EQ(currentSolution->score->modified, 1) << "No kept the user's score";
    }
    // Not compared for the assistant, whose finish does store the hardware.
    if (c.mode == 1) {
      EXPECT_EQ(fs::last_write_time(currentSolution->filehardware), hardwareWritten) << "the examples write nothing";
    }
    EXPECT_TRUE(close(true));
    // Empties the record of boxes and any unused answer, so that the next case counts from zero.
    dialogs.clear();
  }
}

// A score the user has, saved or not, is replaced by an example only when
// the user says so; nothing asks over an empty score or the example itself.
TEST_F(AssistantTest, TheExamplesReplaceTheUsersScoreOnlyOnAYes) {
  struct Case {
    const char* what;
    const char* score;  // the score's file before; "example": the chosen example's
    int answer;         // to the question; 0: none asked
    bool replaced;
  };
  const Case cases[] = {
      {"a saved score, Yes", "feelings-notes.tvp", wxID_YES, true},
      {"a saved score, No", "feelings-notes.tvp", wxID_NO, false},
      {"the empty score", "", 0, true},
      {"the example already", "example", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    const BeginnerList& list = currentSolution->beginnerList;
    ASSERT_GT(list.count, 1);
    // Each case starts from the score the last one left.
    if (std::string(c.score) == "example" || !*c.score) {
      // The two cases that ask nothing: the path is set to the chosen example or cleared, then
      // loaded, which leaves an unmodified score in memory.
      currentSolution->filescore = *c.score ? list.file[1] : "";
      loadScoreDocument(*frame, false, false);
    } else {
      // Saved, so that the score has a file and no pending changes. Its name, "feelings", differs
      // from its file, "feelings-notes", on purpose: the question expected below must use the
      // file's.
      currentSolution->filescore = home.file(c.score);
      currentSolution->score->name = "feelings";
      saveDocument(*frame, scoreDocument, false);
    }
    const std::string before = currentSolution->filescore;
    runWizard(1, [&](tavuWizard& wizard) {
      // No event is sent this time, so the finish has to go by the selection of the list itself.
      wizard.scoreList->SetSelection(1);
      wizard.ShowPage(wizard.keysPage);
      if (c.answer) dialogs.give({c.answer});
      press(wizard, wxID_FORWARD);
      EXPECT_FALSE(wizard.IsModal());
    });
    const std::vector<std::string> messages = messagesAsked();
    if (c.answer) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], "Replace Score 'feelings-notes' with the example 'Brother John'?");
    } else {
      EXPECT_TRUE(messages.empty());
    }
    // When the example is already open, both sides of the choice are the same path; what that case
    // tests is that nothing was asked.
    EXPECT_EQ(currentSolution->filescore, c.replaced ? list.file[1] : before);
    if (!c.replaced) {
      EXPECT_EQ(currentSolution->score->name, "feelings");
    }
    EXPECT_FALSE(flag("view/beginner"));
    EXPECT_TRUE(close(true));
    dialogs.clear();
  }
}

// Starts the program under two system languages and checks the names, the first description and
// the title of the score opened.
TEST_F(AssistantTest, TheExamplesShowInTheUsersLanguage) {
  struct Case {
    const char* system;
    std::vector<std::string> names;
    const char* firstInfo;  // the description the page opens on
  };
  const Case cases[] = {
      {"fr_FR.UTF-8",
       {"Ode à la joie", "Frère Jacques", "Au clair de la lune"},
       "Thème de la neuvième symphonie de Beethoven.\nUne noire pointée et une croche à la fin de la phrase."},
      {"en_GB.UTF-8",
       {"Ode to Joy", "Brother John", "Au clair de la lune"},
       "Theme of Beethoven's Ninth Symphony.\nA dotted quarter note and an eighth note at the end of the phrase."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // A configuration left by the case before could hold a language and win over the system's.
    fs::remove_all(home.path() / ".config");
    setenv("LANG", c.system, 1);
    open();
    // Over an empty score the finish asks nothing, so no answer has to be queued.
    currentSolution->filescore.clear();
    loadScoreDocument(*frame, false, false);
    runWizard(1, [&](tavuWizard& wizard) {
      std::vector<std::string> names;
      for (unsigned i = 0; i < wizard.scoreList->GetCount(); ++i)
        names.push_back(wizard.scoreList->GetString(i).utf8_string());
      EXPECT_EQ(names, c.names);
      EXPECT_EQ(wizard.scoreInfo->GetValue().utf8_string(), c.firstInfo);
      wizard.ShowPage(wizard.keysPage);
      press(wizard, wxID_FORWARD);
    });
    // Nothing was selected, so the finish opens the first example, under its translated name.
    EXPECT_TRUE(scoreWindowTitle().utf8_string().ends_with(" : " + c.names[0])) << scoreWindowTitle();
    EXPECT_TRUE(close(true));
  }
}

// Starts the program twice in the same home: the wizard must open at the first start and stay away
// at the second.
TEST_F(AssistantTest, AFinishedAssistantDoesNotComeBackAtTheNextStart) {
  runsAssistantAtStart = true;
  int wizards = 0;
  // Here the wizard opens from within open(), so the callback is queued directly and not through
  // runWizard(), which would start one itself.
  dialogs.give({wxID_NONE, -1, [&](wxDialog& dialog) {
                  ++wizards;
                  auto& wizard = dynamic_cast<tavuWizard&>(dialog);
                  wizard.audioTested = wizard.pianoTested = true;
                  wizard.ShowPage(wizard.keysPage);
                  press(wizard, wxID_FORWARD);
                  EXPECT_FALSE(wizard.IsModal()) << "finished";
                }});
  open();
  EXPECT_EQ(wizards, 1);
  ASSERT_TRUE(close(true));
  // Without this the boxes of the first start would still be listed, and the check for none at the
  // second would fail.
  dialogs.clear();
  open();
  EXPECT_EQ(wizards, 1);
  EXPECT_TRUE(dialogs.asked().empty()) << "neither the assistant nor the examples";
}

// What the pages say of the keys is what the hardware document binds.
TEST_F(AssistantTest, ThePagesNameTheKeysTheHardwareDocumentBinds) {
  // Each case gives the bound keys and the lines both pages must show for them, in order.
  struct Case {
    const char* what;
    std::vector<std::pair<int, PitchCode>> keys;  // none: the default document's
    std::vector<std::string> midiIn;              // the key lines of the MIDI-in page
    std::vector<std::string> keysPage;            // the key lines of the last page
  };
  const std::string smallMoves = "    keys: UP DOWN LEFT RIGHT";
  const std::string largeMoves = "    keys: HOME END PAGEUP PAGEDOWN";
  // The default document binds nine note keys and no pedal, so the MIDI-in page has no pedal line
  // and the last page says "no key". In the second case the space bar is bound to a pedal pitch
  // and appears as SPACE in both places. The lines for the moves do not change, though that
  // document binds no such key.
  const Case cases[] = {
      {"the default document",
       {},
       {"Keys [A] [S] [D] [F] [G] [H] [J] [K] [L] for the notes."},
       {"    keys: [A] [S] [D] [F] [G] [H] [J] [K] [L]", smallMoves, largeMoves, "    no key"}},
      {"a document of the user's",
       {{'Q', 60}, {' ', kPedalPitchBase}, {'W', 62}},
       {"Keys [Q] [W] for the notes.", "Keys SPACE for the pedal."},
       {"    keys: [Q] [W]", smallMoves, largeMoves, "    keys: SPACE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No MIDI-in device: the computer's keyboard is the way in.
    auto midi = std::make_unique<platform::midi::LoopbackMidi>();
    // Built here and not by useOutputs(), which would add a MIDI input and so take the computer's
    // keyboard out of play.
    midi->addDevice(Direction::output, "Expander");
    platform::midi::installBackend(std::move(midi));
    open();
    if (!c.keys.empty()) {
      // The default bindings are removed first, or A to L would be listed beside the user's keys.
      ShortcutList& shortcuts = currentSolution->hardware->shortcuts;
      while (shortcuts.count() > 0) shortcuts.remove(0);
      for (const auto& [key, pitch] : c.keys) {
        ShortcutRecord record;
        record.key = key;
        record.modifier = 0;
        record.pitch = pitch;
        shortcuts.insert(&record, -1);  // at the end
      }
    }
    runWizard(0, [&](tavuWizard& wizard) {
      // Collects the labels among the page's direct children that speak of keys, in the order they
      // were added. The three forms tested are the MIDI-in page's "Keys ", and the last page's
      // indented "keys: " and "no key"; other texts are passed over.
      const auto keyLines = [](wxWindow* page) {
        std::vector<std::string> lines;
        for (wxWindow* child : page->GetChildren())
          if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            const std::string line = text->GetLabel().utf8_string();
            if (line.rfind("Keys ", 0) == 0 || line.rfind("    keys: ", 0) == 0 || line == "    no key")
              lines.push_back(line);
          }
        return lines;
      };
      EXPECT_EQ(keyLines(wizard.midiInPage), c.midiIn);
      EXPECT_EQ(keyLines(wizard.keysPage), c.keysPage);
      press(wizard, wxID_CANCEL);
    });
    EXPECT_TRUE(close(true));
  }
}

TEST_F(AssistantTest, AFirstStartRunsTheAssistantAndTheScoreWindowOpensTheExamples) {
  runsAssistantAtStart = true;
  // Starts at the value the first check must not find, so that a wizard that never opened fails
  // it. The second check below works the same way, from the false left by the first.
  bool examples = true;
  dialogs.give({wxID_NONE, -1, [&](wxDialog& dialog) {
                  examples = dynamic_cast<tavuWizard&>(dialog).examplesMode;
                  press(dialog, wxID_CANCEL);
                }});
  open();
  EXPECT_FALSE(examples) << "the assistant, not the examples";
  ASSERT_FALSE(dialogs.asked().empty());
  EXPECT_EQ(dialogs.asked().front().title, "Sorvalinte");
  EXPECT_FALSE(flag("view/intro"));
  // The main window shows itself after the assistant: the score window
  // comes forward above it all the same.
  Display* display = openTestDisplay();
  ASSERT_TRUE(display);
  bool scoreAbove = false;
  // Windows are restacked by the X server in its own time, so the order is looked at repeatedly
  // until it is right or the tries run out.
  for (int i = 0; i < 100 && !scoreAbove; ++i) {
    settle(10);
    const std::vector<wxString> titles = stackedTitles(display);
    // Searches from the end of the list, where the topmost window is. For {main, score} the score
    // is found at distance 0 and the main window at 1, so score < main means that the score lies
    // above.
    const auto score = std::find(titles.rbegin(), titles.rend(), scoreWindow->GetTitle());
    const auto main = std::find(titles.rbegin(), titles.rend(), frame->GetTitle());
    // A title that is not there yet gives rend(), which must not be taken for a place in the
    // stack.
    scoreAbove = score != titles.rend() && main != titles.rend() && score < main;
  }
  XCloseDisplay(display);
  EXPECT_TRUE(scoreAbove);

  dialogs.give({wxID_NONE, -1, [&](wxDialog& dialog) {
                  examples = dynamic_cast<tavuWizard&>(dialog).examplesMode;
                  press(dialog, wxID_CANCEL);
                }});
  wxCommandEvent command(wxEVT_MENU, ID_SCORE_EXAMPLES);
  scoreWindow->ProcessWindowEvent(command);
  EXPECT_TRUE(examples);
}

// The driver shown must be the one in use, whether it comes from the hardware document or from the
// configuration.
TEST_F(AssistantTest, TheAudioPageShowsTheOutputThatPlaysNow) {
  struct Case {
    const char* what;
    int documentDriver;
    long configuredDriver;  // -3: none stored
    int shown;              // 0: the default device, then the low-latency outputs
  };
  // Entry 0 is the default device, and low-latency output n stands at n + 1: driver 0 is shown as
  // 1, and driver 1 as 2. The configuration's driver counts in the second case, where the document
  // accepts any free device. In the first, an output with JACK in its name must not draw the
  // selection away from the default.
  const Case cases[] = {
      {"the document's default device, with an output named JACK", -1, -3, 0},
      {"the configuration's JACK output, stored without its delay", kAnyFreeDevice, 1, 2},
      {"the document's first JACK output", 0, -3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto audio = std::make_unique<platform::sound::OfflineAudio>();
    audio->addDevice(platform::sound::DeviceRole::lowLatency, "Studio");
    audio->addDevice(platform::sound::DeviceRole::lowLatency, "JACK playback");
    audio->addDevice(platform::sound::DeviceRole::systemDefault, "Default");
    platform::sound::installAudioBackend(std::move(audio));
    installBanks(true, true);
    fs::remove_all(home.path() / ".config");
    if (c.configuredDriver != -3)
      storeConfig([&](wxConfigBase& config) { config.Write("default/audiodriver", c.configuredDriver); });
    open();
    // The engine is held while its driver is changed and the hardware restarted, so it never plays
    // from a half-changed setup.
    lockEngine();
    currentSolution->hardware->bassasio = c.documentDriver;
    restartHardware();
    unlockEngine(false, false);
    runWizard(0, [&](tavuWizard& wizard) {
      ASSERT_NE(wizard.driverChoice, nullptr);
      EXPECT_EQ(wizard.driverChoice->GetSelection(), c.shown);
      // The output belongs to the engine, which may be at work on it: its state is read under the
      // mutex.
      lockEngineMutex();
      EXPECT_EQ(audioOutput().asioInUse, c.shown > 0) << "what the engine plays";
      unlockEngineMutex();
      press(wizard, wxID_CANCEL);
    });
    EXPECT_TRUE(close(true));
  }
}

// A crackle's advice names only what the user can change: under JACK the
// server's period, and a lighter piano only where the page offers one.
TEST_F(AssistantTest, TheTestsAdviseOnlyWhatTheUserCanChange) {
  const std::string sound = "THE SOUND MUST BE PERFECT, without any crackle.\n";
  const std::string piano = "THE PIANO MUST SOUND PERFECT, without any crackle.\n";
  const std::string lighter = "If the sound is poor, choose a lighter piano.\n";
  const std::string jackPeriod =
      "Under JACK the latency is the JACK server's period: if the sound is poor, raise it in the JACK server's "
      "settings.";
  struct Case {
    const char* what;
    int documentDriver;
    bool noCard;  // the default device falls back on the JACK server
    bool twoPianos;
    std::string audioAdvice, pianoAdvice;
  };
  // The audio advice depends on the driver alone. The piano advice also gains its line on a
  // lighter piano when two banks are installed. The last case asks for the default device but must
  // read like JACK, since the machine has no card.
  const Case cases[] = {
      {"the default device, two pianos", -1, false, true,
       sound + "If the sound is poor, raise the latency.\nIf the sound is good, try lowering the latency.",
       piano + lighter + "If the sound is poor, raise the latency at the previous step."},
      {"the default device, one piano", -1, false, false,
       sound + "If the sound is poor, raise the latency.\nIf the sound is good, try lowering the latency.",
       piano + "If the sound is poor, raise the latency at the previous step."},
      {"JACK, two pianos", 0, false, true, sound + jackPeriod, piano + lighter + jackPeriod},
      {"JACK, one piano", 0, false, false, sound + jackPeriod, piano + jackPeriod},
      {"the default device on JACK", -1, true, false, sound + jackPeriod, piano + jackPeriod},
  };
  using platform::sound::DeviceRole;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two offline backends joined into one: the first plays the JACK server, the second the sound
    // card. With no default device on the card, the default falls to the server's.
    auto server = std::make_unique<platform::sound::OfflineAudio>();
    server->actAsAServer();
    server->addDevice(DeviceRole::lowLatency, "JACK playback");
    server->addDevice(DeviceRole::systemDefault, "system");
    auto card = std::make_unique<platform::sound::OfflineAudio>();
    if (!c.noCard) card->addDevice(DeviceRole::systemDefault, "Default");
    platform::sound::installAudioBackend(
        std::make_unique<platform::sound::DeviceRoles>(std::move(server), std::move(card)));
    fs::remove_all(home.path() / ".config");
    // installBanks() does not remove a bank, and the case before may have left this one.
    fs::remove(defaultBanks().standard);
    installBanks(true, c.twoPianos);
    open();
    lockEngine();
    currentSolution->hardware->bassasio = c.documentDriver;
    restartHardware();
    unlockEngine(false, false);
    // Drops what the start and the restart may have shown, so that the two pieces of advice are
    // all that remains to compare.
    dialogs.clear();
    runWizard(0, [&](tavuWizard& wizard) {
      press(wizard, wxID_FORWARD);
      ASSERT_EQ(pageOf(wizard), "audio");
      dialogs.give({wxID_OK});
      press(wizard, ID_WIZARD_AUDIO_TEST);
      press(wizard, wxID_FORWARD);
      ASSERT_EQ(pageOf(wizard), "piano");
      dialogs.give({wxID_OK});
      press(wizard, ID_WIZARD_PIANO_TEST);
      press(wizard, wxID_CANCEL);
    });
    // Compared whole, so that a line of advice too many fails as surely as one missing.
    EXPECT_EQ(messagesAsked(), (std::vector<std::string>{c.audioAdvice, c.pianoAdvice}));
    EXPECT_TRUE(close(true));
  }
}

// A backend with no device at all: both pages must let the user go on untested, and both tests
// must say why nothing is heard.
TEST_F(AssistantTest, WithNoAudioOutputTheTestsSaySoAndHoldNoOneBack) {
  platform::sound::installAudioBackend(std::make_unique<platform::sound::OfflineAudio>());
  installBanks(true, true);
  open();
  struct Step {
    const char* page;
    const char* next;
    int test;
  };
  const Step steps[] = {{"audio", "piano", ID_WIZARD_AUDIO_TEST}, {"piano", "midi in", ID_WIZARD_PIANO_TEST}};
  runWizard(0, [&](tavuWizard& wizard) {
    press(wizard, wxID_FORWARD);
    for (const Step& step : steps) {
      ASSERT_EQ(pageOf(wizard), step.page);
      // The first attempt is made without the test. The wizard then goes back, runs the test and
      // goes forward again, which leaves it on the page the next step starts from: audio, piano,
      // audio, piano.
      press(wizard, wxID_FORWARD);
      ASSERT_EQ(pageOf(wizard), step.next) << "a test that cannot sound is not asked for";
      press(wizard, wxID_BACKWARD);
      dialogs.give({wxID_OK});
      press(wizard, step.test);
      press(wizard, wxID_FORWARD);
    }
    press(wizard, wxID_CANCEL);
  });
  const std::vector<std::string> messages = messagesAsked();
  // One message from each test and no refusal, though each page was first left untested.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("No audio output is open: this test cannot sound.", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1].rfind("No audio output is open: this piano cannot sound.", 0), 0u) << messages[1];
}

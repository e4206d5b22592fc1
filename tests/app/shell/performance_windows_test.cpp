// The main window makes the monitor and the control surface where the last
// run left them, and stores their state and places at exit.

#include "app/shell/performance_windows.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/files/document_loading.h"
#include "app/shell/window_globals.h"
#include "app/trees/document_trees.h"
#include "documents/score_document.h"
#include "engine/engine_locks.h"
#include "engine/neighbours.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "tests/app/main_window_fixture.h"
#include "tests/engine/score/score_builder.h"
#include "ui/config_store.h"
#include "ui/screen_clamps.h"
#include "windows/control_surface.h"
#include "windows/monitor.h"
#include "windows/score_window.h"
#include "windows/score_window_ids.h"

namespace {
using PerformanceWindows = MainWindowTest;

// Each stored state is flipped during the run, so values merely left over from the last run fail.
// The monitor starts shown and is closed, the control surface starts hidden and is shown. The
// surface's rectangle is checked while it is still hidden, because a place is restored whether or
// not the window shows.
TEST_F(PerformanceWindows, ComeBackAsTheLastRunLeftThem) {
  storeConfig([](wxConfigBase& config) {
    config.Write("view/keyboard", true);
    config.Write("view/xkeyboard", 100);
    config.Write("view/ykeyboard", 120);
    config.Write("view/mouse", false);
    config.Write("view/xmouse", 50);
    config.Write("view/ymouse", 60);
    config.Write("view/wmouse", 300);
    config.Write("view/hmouse", 200);
  });
  open();
  settle();
  tavuClavier* monitor = monitorWindow;
  tavuSouris* surface = controlSurfaceWindow;
  ASSERT_TRUE(monitor && surface);
  EXPECT_TRUE(monitor->IsShown());
  EXPECT_EQ(monitor->GetPosition(), wxPoint(100, 120));
  EXPECT_FALSE(surface->IsShown());
  EXPECT_EQ(surface->GetRect(), wxRect(50, 60, 300, 200));
  EXPECT_TRUE(controlSurfaceExists()) << "the clock thread polls it";

  monitor->Close();  // only hides
  showMouseSurface(true);
  surface->Move(70, 80);
  settle();
  // The answer is queued before close(), because a question raised during the close is answered
  // from this list.
  dialogs.give({wxID_YES});
  ASSERT_TRUE(close());
  EXPECT_FALSE(monitorWindow);
  EXPECT_FALSE(controlSurfaceWindow);
  EXPECT_FALSE(controlSurfaceExists());
  const auto config = storedConfig();
  // Each default is the opposite of the expected value, or -1 for a coordinate, so a key that was
  // never written fails instead of passing by its default.
  EXPECT_FALSE(config->ReadBool("view/keyboard", true));
  EXPECT_TRUE(config->ReadBool("view/mouse", false));
  EXPECT_EQ(config->ReadLong("view/xkeyboard", -1), 100) << "a hidden window keeps its place";
  EXPECT_EQ(config->ReadLong("view/xmouse", -1), 70);
  EXPECT_EQ(config->ReadLong("view/ymouse", -1), 80);
  // Move() changed only the position, so the width is still the 300 read at the start.
  EXPECT_EQ(config->ReadLong("view/wmouse", -1), 300);
}

TEST_F(PerformanceWindows, TheScoreWindowStartsBesideTheMainOneUntilAPlaceIsStored) {
  open();
  settle();
  tavuScore* score = scoreWindow;
  ASSERT_TRUE(score);
  EXPECT_TRUE(score->IsShown()) << "the start's score load shows it";
  // No place is stored in this test, so the expected one is worked out from the frame's actual
  // rectangle. Fixed coordinates would tie the test to where the frame happens to open.
  EXPECT_EQ(score->GetRect(), placeBeside(frame->GetRect(), wxSize(700, 500), 10));
  EXPECT_FALSE(score->GetRect().Intersects(frame->GetRect())) << "not over the main window";
  EXPECT_TRUE(wxRect(wxGetDisplaySize()).Contains(score->GetRect())) << "both on the display";
  showScoreWindow(true);
  // The arguments are x, y, width and height; only the 600 and 400 are read back after the close.
  score->SetSize(40, 50, 600, 400);
  settle();
  dialogs.give({wxID_YES});
  ASSERT_TRUE(close());
  EXPECT_FALSE(scoreWindow);
  const auto config = storedConfig();
  EXPECT_TRUE(config->ReadBool("view/score", false));
  EXPECT_EQ(config->ReadLong("view/wscore", -1), 600);
  EXPECT_EQ(config->ReadLong("view/hscore", -1), 400);
}

// The second start of a new user put a 900 by 700 score window over the
// main window it had hidden the first time.
TEST_F(PerformanceWindows, AStoredScorePlaceOverTheMainWindowIsNotTakenAgain) {
  // Both rectangles start at 10, 10. The main window reaches x 908 and y 635, the score window x
  // 910 and y 710, so the stored score place would cover the main window completely.
  storeConfig([](wxConfigBase& config) {
    writeWindowRect(config, "main", wxRect(10, 10, 898, 625), true);
    writeWindowRect(config, "score", wxRect(10, 10, 900, 700), true);
  });
  open();
  settle();
  ASSERT_TRUE(scoreWindow);
  EXPECT_EQ(frame->GetRect(), wxRect(10, 10, 898, 625));
  EXPECT_FALSE(scoreWindow->GetRect().Intersects(frame->GetRect())) << scoreWindow->GetRect().x;
  EXPECT_TRUE(close(true));

  // Against a main window at 10, 10 of 898 by 625, this place overlaps from x 600 to 908 and from
  // y 300 to 635, which is 308 by 335 pixels. Some overlap alone must therefore not reject a
  // stored place.
  storeConfig([](wxConfigBase& config) { writeWindowRect(config, "score", wxRect(600, 300, 600, 500), true); });
  open();
  settle();
  EXPECT_EQ(scoreWindow->GetRect(), wxRect(600, 300, 600, 500)) << "a place that hides less is kept";
  EXPECT_TRUE(close(true));
}

TEST_F(PerformanceWindows, AScoreWindowClosedInTheLastRunStaysClosed) {
  storeConfig([](wxConfigBase& config) { config.Write("view/score", false); });
  open();
  // The score load at the start can show the window, so the pump runs first; checking at once
  // could pass before anything had tried to show it.
  settle(300);
  tavuScore* score = scoreWindow;
  ASSERT_TRUE(score);
  EXPECT_FALSE(score->IsShown());
  // The event goes to the main window, since the hidden score window is what the command has to
  // bring back.
  wxCommandEvent view(wxEVT_MENU, ID_VIEW_SCORE);
  frame->ProcessWindowEvent(view);
  settle();
  EXPECT_TRUE(score->IsShown()) << "the View menu brings it back";
}

// The score window reaches the main window's settings, recent files and
// close.
class ScoreWindowCommands : public MainWindowTest {
 protected:
  // Sends the menu event to the score window, not to the frame, so a command passes only if it
  // finds its way from there to the main window. The handlers run inside ProcessWindowEvent, and
  // settle() then lets the work they posted finish. Nothing touches scoreWindow afterwards, as a
  // quit command may have destroyed it.
  void command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    scoreWindow->ProcessWindowEvent(event);
    settle();
  }
};

// The items and trees are fetched through functions, so they are read after the command has run,
// and an item the command rebuilt is compared by its current id.
TEST_F(ScoreWindowCommands, SettingsShortcutsSelectTheirItems) {
  open();
  struct Case {
    int id;
    int tab;
    std::function<wxTreeItemId()> item;
    std::function<wxTreeCtrl*()> tree;
  } cases[] = {
      {ID_SCORE_INTERPRETATION, 1, [] { return scoreTreeCtrl->interpretationItem; },
       []() -> wxTreeCtrl* { return scoreTreeCtrl; }},
      {ID_SCORE_VISUALISATION, 1, [] { return scoreTreeCtrl->visualisationItem; },
       []() -> wxTreeCtrl* { return scoreTreeCtrl; }},
      {ID_SCORE_MIXER, 2, [] { return userTreeCtrl->mixerItem; }, []() -> wxTreeCtrl* { return userTreeCtrl; }},
      {ID_SCORE_NOTATION, 2, [] { return userTreeCtrl->notationItem; }, []() -> wxTreeCtrl* { return userTreeCtrl; }},
      {ID_SCORE_COLOURS, 2, [] { return userTreeCtrl->coloursItem; }, []() -> wxTreeCtrl* { return userTreeCtrl; }},
      {ID_SCORE_PLAY_MODES, 2, [] { return userTreeCtrl->scoreSettingsItem; },
       []() -> wxTreeCtrl* { return userTreeCtrl; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Back to the first page, which no case expects. Several cases in a row share a tab, and
    // without this a command that failed to switch pages would still pass.
    frame->notebook->SetSelection(0);
    settle();
    command(c.id);
    EXPECT_EQ(frame->notebook->GetSelection(), c.tab);
    // Two invalid item ids compare equal, so an unset item would match an empty selection if it
    // were not checked first.
    ASSERT_TRUE(c.item().IsOk());
    EXPECT_EQ(c.tree()->GetSelection(), c.item());
  }
}

TEST_F(ScoreWindowCommands, EditChordSelectsVoiceZerosEvent) {
  open();
  lockEngine();
  currentSolution->hardware->optmisechan = 0;
  SystemRecord& system = addSystem();
  addEvent(system, 0, 960, {60});
  // The reference is kept because the last check compares addresses: the frame must select this
  // very event, not one that looks like it.
  ScoreEvent& second = addEvent(system, 960, 960, {62});
  unlockEngine(true, false);
  settle();
  {
    // The block releases the mutex before the command is sent, so the handler is free to take it.
    std::lock_guard lock(engineMutex);
    // The index counts from 0, so 1 means the second event, the one with pitch 62.
    currentSolution->score->voiceEvent[0] = 1;
  }
  frame->notebook->SetSelection(0);
  command(ID_SCORE_EDIT_CHORD);
  EXPECT_EQ(frame->notebook->GetSelection(), 1);
  EXPECT_EQ(frame->selectedRecord, &second);
}

TEST_F(ScoreWindowCommands, RecentFilesAndQuitGoThroughTheMainWindow) {
  open();
  frame->fileHistory->AddFileToHistory(home.file("last.tvp"));
  EXPECT_NE(scoreWindow->fileMenu->FindItem(wxID_FILE1), nullptr) << "the list is in the score window's menu too";
  dialogs.give({wxID_YES});
  command(wxID_EXIT);
  // The global is tested rather than the frame, which must not be used once the window is gone.
  EXPECT_FALSE(mainFrame) << "the program closed after its question";
  EXPECT_EQ(dialogs.asked().size(), 1u);
}

TEST_F(PerformanceWindows, AWindowBeyondTheDisplayComesBackOnIt) {
  storeConfig([](wxConfigBase& config) {
    config.Write("view/keyboard", true);
    config.Write("view/xkeyboard", 50000);
    config.Write("view/ykeyboard", 120);
  });
  open();
  settle();
  // Only x is out of range and is brought back to 20; y keeps its stored 120.
  EXPECT_EQ(monitorWindow->GetPosition(), wxPoint(20, 120));
}
}  // namespace

namespace {
// A left click in the score window brings back a score file changed on
// disk, unless the loaded score holds changes of its own.
TEST_F(ScoreWindowCommands, AClickReloadsAChangedScoreFileOnlyWhenNothingWouldBeLost) {
  open();
  const std::string path = home.file("song.tvp");
  {
    lockEngine();
    currentSolution->hardware->optmisechan = 0;
    SystemRecord& system = addSystem();
    // This name is what the file holds, and it later tells a reloaded score from the one in
    // memory.
    system.name = "On disk";
    addEvent(system, 0, 960, {60});
    currentSolution->filescore = path;
    ASSERT_TRUE(savePartitionXml(false));
    unlockEngine(true, false);
  }
  loadScoreDocument(*frame, false, false);
  settle();
  auto touch = [&] {
    // Moves the file's time 10 seconds past its present one, leaving the contents alone. The step
    // is large enough to show on file systems with coarse times, and each case moves it further
    // on.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(10));
  };
  // The reload is part of the click; the position reports that follow
  // write the status message again once the pump runs.
  auto click = [&] {
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    scoreWindow->ProcessWindowEvent(event);
  };
  struct Case {
    bool modified;
    bool reloaded;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modified);
    touch();
    currentSolution->score->modified = c.modified;
    // The name is written straight into the record, so the modified flag keeps the value set just
    // above. The click must then be judged by that flag alone.
    currentSolution->score->systems.at(0)->name = "In memory";
    setStatusMessage(std::string());
    click();
    // The system is looked up again through the score, since a reload may have replaced the
    // record.
    EXPECT_EQ(currentSolution->score->systems.at(0)->name, c.reloaded ? "On disk" : "In memory");
    EXPECT_EQ(statusMessage(), c.reloaded ? "Score file updated" : "");
    settle();
  }
}
}  // namespace

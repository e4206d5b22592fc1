// Closing the main window: the question, then the engine stopped, the
// configuration stored and everything freed, the main loop ended.

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/splitter.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "app/shell/window_globals.h"
#include "app/startup/termination.h"
#include "engine/clock_thread.h"
#include "engine/solution.h"
#include "tests/app/main_window_fixture.h"
#include "ui/panel_pages.h"

namespace {
using Shutdown = MainWindowTest;

// As the user's drag moves it.
void dragSash(wxSplitterWindow& splitter, int position) {
  // Setting a sash position in code sends no changing event, unlike a drag, so the event is
  // dispatched by hand first, while the splitter still holds its old position. A veto by a handler
  // is not looked at.
  wxSplitterEvent changing(wxEVT_SPLITTER_SASH_POS_CHANGING, &splitter);
  changing.SetSashPosition(position);
  splitter.ProcessWindowEvent(changing);
  splitter.SetSashPosition(position);
}

TEST_F(Shutdown, NoKeepsTheProgramAndWritesNothing) {
  open();
  // Taken once the window is open, so that whatever start-up writes to the file does not count as
  // a write by the refused close.
  const auto before = std::filesystem::last_write_time(configFile());
  dialogs.give({wxID_NO});
  EXPECT_FALSE(close());
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].title, "Sorvalinte");
  EXPECT_EQ(dialogs.asked()[0].message, "Quit Sorvalinte?");
  EXPECT_EQ(mainFrame, frame);
  EXPECT_TRUE(currentSolution);
  EXPECT_TRUE(clockThread);
  EXPECT_EQ(std::filesystem::last_write_time(configFile()), before);
  EXPECT_FALSE(storedConfig()->Exists("view/pad"));
}

// Runs the toolkit's real main loop instead of the fixture's close(), since the end of that loop
// is part of what is checked. The Close is queued before MainLoop starts and is handled from
// inside it.
TEST_F(Shutdown, YesStopsEverythingAndEndsTheMainLoop) {
  open();
  frame->SetSize(wxRect(30, 40, 800, 600));
  dragSash(*frame->mainSplitter, 350);
  dragSash(*frame->rightSplitter, 350);
  frame->notebook->SetSelection(2);
  // Check() changes the item's state without sending a menu command, so log/verbose and
  // info/detectversion below show that the state is stored even though no command handler ran.
  frame->GetMenuBar()->Check(ID_COLLECT_LOGS, true);
  frame->GetMenuBar()->Check(ID_DETECT_UPDATES, false);
  frame->solutionFileName = home.file("set.tvs");
  settle();
  dialogs.give({wxID_YES});
  // The close comes from inside the main loop, which must end with it.
  wxTheApp->CallAfter([] { mainFrame->Close(); });
  // With this set, wxWidgets leaves the main loop once the last top-level window has been deleted.
  wxTheApp->SetExitOnFrameDelete(true);
  wxTheApp->SetTopWindow(frame);
  wxTheApp->MainLoop();
  // The window was deleted during the loop, so the fixture's pointer is cleared before anything
  // can use it again.
  frame = nullptr;

  EXPECT_EQ(mainFrame, nullptr);
  EXPECT_EQ(currentSolution, nullptr);
  EXPECT_EQ(clockThread, nullptr);
  EXPECT_EQ(helpTextCtrl, nullptr);
  EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
  auto stored = storedConfig();
  // The defaults passed to these reads differ from the expected values: 0 against 30, or true
  // against false for info/detectversion. A key that was never written therefore fails the check
  // instead of passing by its default.
  EXPECT_EQ(stored->ReadLong("view/xmain", 0), 30);
  EXPECT_EQ(stored->ReadLong("view/ymain", 0), 40);
  EXPECT_EQ(stored->ReadLong("view/wmain", 0), 800);
  EXPECT_EQ(stored->ReadLong("view/hmain", 0), 600);
  EXPECT_EQ(stored->ReadLong("view/vsashmain", 0), 350);
  EXPECT_EQ(stored->ReadLong("view/hsashmain", 0), 350);
  EXPECT_EQ(stored->ReadLong("view/pad", 0), 2);
  EXPECT_TRUE(stored->ReadBool("log/verbose", false));
  EXPECT_FALSE(stored->ReadBool("info/detectversion", true));
  EXPECT_EQ(stored->Read("fic/solution", ""), home.file("set.tvs"));
  EXPECT_EQ(stored->Read("fic/hardware", ""), dataFolder() + "/default.tvm");
  EXPECT_EQ(stored->Read("fic/user", ""), dataFolder() + "/default.tvu");
  EXPECT_EQ(stored->Read("fic/mapper", ""), dataFolder() + "/default.tvt");
  EXPECT_TRUE(stored->Exists("fic/score"));
  ASSERT_TRUE(stored->Exists("view/vst"));
  EXPECT_FALSE(stored->ReadBool("view/vst", true)) << "no plug-in loaded: the first editor frame is hidden";
}

// Without a window manager no window can be minimised: this one says it is.
class MinimisedWindow : public tavuDurmelin {
 public:
  using tavuDurmelin::tavuDurmelin;
  // Only the answer to this query changes; the window keeps its real size and position, which
  // would be there to store if the close did not ask.
  bool IsIconized() const override { return true; }
};

TEST_F(Shutdown, AMinimisedWindowKeepsTheLastRunsGeometry) {
  // Seeded before the window opens, as an earlier run would have left them. view/wmain is left out
  // on purpose: if it exists after the close, the minimised window's geometry was written.
  storeConfig([](wxConfigBase& config) {
    config.Write("view/xmain", 60);
    config.Write("view/hmain", 555);
    config.Write("view/vsashmain", 222);
  });
  open<MinimisedWindow>();
  dialogs.give({wxID_YES});
  ASSERT_TRUE(close());
  auto stored = storedConfig();
  EXPECT_EQ(stored->ReadLong("view/xmain", 0), 60);
  EXPECT_EQ(stored->ReadLong("view/hmain", 0), 555);
  EXPECT_EQ(stored->ReadLong("view/vsashmain", 0), 222);
  EXPECT_FALSE(stored->Exists("view/wmain"));
  EXPECT_TRUE(stored->Exists("view/pad")) << "the rest is written";
}

TEST_F(Shutdown, ModifiedDocumentsAreNamedInTheQuestion) {
  open();
  currentSolution->user->modified = 1;
  currentSolution->hardware->modified = 1;
  dialogs.give({wxID_CANCEL});
  EXPECT_FALSE(close());
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].title, "Changes");
  // Only the two modified documents are named, and this question takes the place of the plain
  // "Quit Sorvalinte?".
  EXPECT_EQ(dialogs.asked()[0].message, "User 'default', Hardware 'default': save before closing?");
  // The refused close left both modified flags set, so the second close asks again. No means
  // discard and close here, whereas No to the plain quit question keeps the program open.
  dialogs.give({wxID_NO});
  EXPECT_TRUE(close()) << "No discards the changes";
}

TEST_F(Shutdown, AForcedCloseAsksNothing) {
  open();
  currentSolution->score->modified = 1;
  EXPECT_TRUE(close(true));
  EXPECT_TRUE(dialogs.asked().empty());
  EXPECT_TRUE(storedConfig()->Exists("view/pad")) << "the configuration is written all the same";
  EXPECT_EQ(currentSolution, nullptr);
}

// What stood when the close cleared the page: the engine's threads, and
// the configuration's last key.
struct AtClear {
  bool threadsRunning;
  // Also false when the main window is already gone, so the check after the close that view/pad
  // exists is what proves the write came later.
  bool configurationWritten;
  bool operator==(const AtClear&) const = default;
};
// At namespace scope because the callback that fills it captures nothing.
std::vector<AtClear> clears;

TEST_F(Shutdown, ThePageGoesOnceTheThreadsStopAndBeforeTheConfigurationIsWritten) {
  open();
  PanelPages pages;
  pages.clearPage = [] {
    tavuDurmelin* frame = mainFrame;
    clears.push_back({clockThread != nullptr, frame && frame->configStore->Exists("view/pad")});
  };
  installPanelPages(pages);
  // Emptied after the window has opened, so that just the clears made by the close are counted.
  clears.clear();
  dialogs.give({wxID_YES});
  const bool closed = close();
  // Taken out before the assertion, which would leave the test on failure with the callback still
  // installed for later tests.
  installPanelPages(PanelPages{});
  ASSERT_TRUE(closed);
  // Exactly one clear is expected, with the clock thread gone and view/pad not yet written.
  EXPECT_EQ(clears, (std::vector<AtClear>{{false, false}}));
  EXPECT_TRUE(storedConfig()->Exists("view/pad"));
}
}  // namespace

// A termination signal's thread has the window store the configuration
// while the main loop runs, and waits no longer than it was given when the
// main loop does not answer.
TEST_F(Shutdown, ATerminationStoresTheConfigurationWithinItsTime) {
  open();
  frame->notebook->SetSelection(2);
  frame->solutionFileName = home.file("set.tvs");
  settle();

  // The store is asked for from another thread, and the polling loop keeps running this thread's
  // events so the window can answer. Blocking on the future here would use up the 20 seconds and
  // give false.
  std::future<bool> stored =
      std::async(std::launch::async, [] { return storeConfigurationBeforeTermination(std::chrono::seconds(20)); });
  while (stored.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) settle(10);
  EXPECT_TRUE(stored.get());
  auto config = storedConfig();
  EXPECT_EQ(config->ReadLong("view/pad", 0), 2);
  EXPECT_EQ(config->Read("fic/solution", ""), home.file("set.tvs"));

  // The main loop is not run while the thread waits.
  const auto start = std::chrono::steady_clock::now();
  // get() blocks the main thread, so no event is handled and the wait must end by its own 100 ms
  // limit.
  EXPECT_FALSE(std::async(std::launch::async, [] {
                 return storeConfigurationBeforeTermination(std::chrono::milliseconds(100));
               }).get());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Lets anything the timed-out request left in the event queue run while the window still exists.
  settle();
  // A page other than the stored 2, so that reading 1 afterwards proves the close wrote the
  // configuration again.
  frame->notebook->SetSelection(1);
  EXPECT_TRUE(close(true)) << "the window goes on after a store";
  EXPECT_EQ(storedConfig()->ReadLong("view/pad", 0), 1);
}

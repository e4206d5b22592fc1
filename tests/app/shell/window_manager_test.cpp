// The windows' first shows under a window manager that tells frame extents,
// as a desktop has one: each comes at the size it was given, and nothing is
// printed on the console.

#include "tests/app/window_manager.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/nonownedwnd.h>

#include <functional>
#include <sstream>
#include <vector>

#include "app/assistant/assistant.h"
#include "app/shell/error_box_log.h"
#include "app/shell/performance_windows.h"
#include "app/shell/window_globals.h"
#include "tests/app/console_capture.h"
#include "tests/app/main_window_fixture.h"
#include "windows/score_window.h"

namespace {
std::string listed(const std::vector<wxSize>& sizes) {
  std::ostringstream text;
  for (wxSize size : sizes) text << size.x << "x" << size.y << " ";
  return text.str();
}

class WindowManagerTest : public UnderWindowManager {
 protected:
  struct Shown {
    wxSize realizedAt;          // the first layout, where the show realized it
    std::vector<wxSize> sizes;  // every size until it settled
  };

  static Shown throughShow(wxTopLevelWindow& window, const std::function<void()>& show) {
    Shown seen;
    auto record = [&seen](wxSizeEvent& event) {
      event.Skip();
      seen.sizes.push_back(event.GetSize());
    };
    window.Bind(wxEVT_SIZE, record);
    auto realized = +[](GtkWidget* widget, gpointer at) {
      GtkAllocation allocation;
      gtk_widget_get_allocation(widget, &allocation);
      *static_cast<wxSize*>(at) = wxSize(allocation.width, allocation.height);
    };
    const gulong handler = g_signal_connect(window.GetHandle(), "realize", G_CALLBACK(realized), &seen.realizedAt);
    show();
    for (int i = 0; i < 100 && !window.IsShownOnScreen(); ++i) settle(10);
    settle(500);
    g_signal_handler_disconnect(window.GetHandle(), handler);
    window.Unbind(wxEVT_SIZE, record);
    return seen;
  }
};

// Both showed at a stand-in 2x1 size first, its menus, tool bar, tabs and
// status bar laid out below what they need: GTK's criticals, and pixman's
// "Invalid rectangle passed" from a status text drawn in a field of
// negative height.
TEST_F(WindowManagerTest, AStartShowsTheWindowsAtTheirSizesAndPrintsNothing) {
  ConsoleCapture console;
  skipAssistantAtStart();
  frame = new tavuDurmelin("Sorvalinte");
  startUp(*frame);
  // As a start that loads a score: that window shows before the main one.
  const wxSize placed = frame->GetSize();
  const wxSize scorePlaced = scoreWindow->GetSize();
  // What the window asks of the window manager: the decorations left out
  // once the toolkit knows their size from an earlier window.
  wxSize asked;
  gtk_window_get_size(GTK_WINDOW(frame->GetHandle()), &asked.x, &asked.y);
  Shown main;
  const Shown score = throughShow(*scoreWindow, [&] {
    main = throughShow(*frame, [this] {
      showScoreWindow(true);
      show();
    });
  });
  // The score window had its first show in the start, the main one here.
  EXPECT_EQ(main.realizedAt, asked);
  // A frame extent that comes late under load may grow a window by its
  // decorations for a moment; never below its size, and it settles back.
  EXPECT_EQ(frame->GetSize(), placed);
  EXPECT_EQ(scoreWindow->GetSize(), scorePlaced);
  for (wxSize size : main.sizes)
    EXPECT_TRUE(size.x >= placed.x && size.y >= placed.y) << "main window: " << listed(main.sizes);
  for (wxSize size : score.sizes)
    EXPECT_TRUE(size.x >= scorePlaced.x && size.y >= scorePlaced.y) << "score window: " << listed(score.sizes);

  EXPECT_TRUE(close(true));
  EXPECT_EQ(console.text(), "");
}
// At a first start the no-sound report, held through the assistant, is
// shown before the main window: it went under that window, out of sight.
TEST_F(WindowManagerTest, AReportMadeBeforeTheMainWindowShowsComesOverIt) {
  skipAssistantAtStart();
  frame = new tavuDurmelin("Sorvalinte");
  startUp(*frame);
  auto* boxes = new ErrorBoxLog;
  wxLog* previous = wxLog::SetActiveTarget(boxes);
  wxLogError("No sound");
  wxLog::FlushActive();
  show();
  wxDialog* box = boxes->box();
  ASSERT_NE(box, nullptr);
  for (int i = 0; i < 100 && !box->IsShownOnScreen(); ++i) settle(10);
  settle(300);
  EXPECT_TRUE(box->IsShownOnScreen());
  EXPECT_GT(stackingOf(*box), stackingOf(*frame));
  delete wxLog::SetActiveTarget(previous);
  EXPECT_TRUE(close(true));
}
// The assistant's last page names the keys that play in the score window:
// once it is finished, that window has them, not the main window shown
// after it.
TEST_F(WindowManagerTest, AfterTheAssistantTheScoreWindowTakesTheKeys) {
  runsAssistantAtStart = true;
  auto finishOnKeysPage = [](wxDialog& dialog) {
    auto& wizard = dynamic_cast<tavuWizard&>(dialog);
    wizard.audioTested = wizard.pianoTested = true;
    wizard.ShowPage(wizard.keysPage);
    wxWindow* finish = wizard.FindWindow(wxID_FORWARD);
    ASSERT_NE(finish, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
    click.SetEventObject(finish);
    finish->GetEventHandler()->ProcessEvent(click);
  };
  dialogs.give({wxID_NONE, -1, finishOnKeysPage});
  open();
  tavuScore* score = scoreWindow;
  ASSERT_NE(score, nullptr);
  // The score window comes to the front and takes the focus, within ten
  // seconds on a busy machine: the window manager may restack it after the
  // focus moved.
  auto expectTheScoreInFrontWithTheKeys = [&] {
    wxWindow* focused = nullptr;
    for (int waited = 0; waited < 10000; waited += 50) {
      settle(50);
      focused = wxWindow::FindFocus();
      if (focused && wxGetTopLevelParent(focused) == score && stackingOf(*score) > stackingOf(*frame)) break;
    }
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(wxGetTopLevelParent(focused), score) << "the focus is in " << wxGetTopLevelParent(focused)->GetLabel();
    EXPECT_GT(stackingOf(*score), stackingOf(*frame));
  };
  expectTheScoreInFrontWithTheKeys();

  // The same from the Help menu, the main window in front.
  frame->Raise();
  frame->SetFocus();
  settle(300);
  dialogs.give({wxID_NONE, -1, finishOnKeysPage});
  runAssistant(*frame, 1);
  expectTheScoreInFrontWithTheKeys();
  EXPECT_TRUE(close(true));
}
}  // namespace

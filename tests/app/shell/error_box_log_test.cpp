// The log's box for the player: it holds no window behind it, a second
// flush adds to it, and a close the window manager sends to the main
// window while it is up reaches the close question.

#include "app/shell/error_box_log.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "app/assistant/assistant.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/x_display.h"

namespace {
// The top-level X window whose title is `title`, or 0.
Window windowTitled(Display* display, const std::string& title) {
  std::function<Window(Window)> search = [&](Window at) -> Window {
    char* name = nullptr;
    if (XFetchName(display, at, &name) && name) {
      const bool found = title == name;
      XFree(name);
      if (found) return at;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, at, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = search(children[i]);
    if (children) XFree(children);
    return found;
  };
  return search(DefaultRootWindow(display));
}

// What a window manager sends when the user closes a window.
void askToDelete(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

wxString textOf(wxDialog& box) {
  for (wxWindow* child : box.GetChildren())
    if (auto* text = dynamic_cast<wxTextCtrl*>(child)) return text->GetValue();
  return {};
}

// The main window up, and the log's box as the log's target.
class ErrorBoxes : public MainWindowTest {
 protected:
  void SetUp() override {
    open();
    settle(100);
    previous = wxLog::SetActiveTarget(boxes);
  }
  void TearDown() override { delete wxLog::SetActiveTarget(previous); }

  ErrorBoxLog* boxes = new ErrorBoxLog;
  wxLog* previous = nullptr;
};

TEST_F(ErrorBoxes, TheLogsBoxHoldsNothingBackAndTheCloseStillAsks) {
  wxLogError("The first device did not start");
  wxLog::FlushActive();
  wxLogError("The second device did not start");
  wxLog::FlushActive();
  settle(100);
  EXPECT_TRUE(dialogs.asked().empty()) << "no modal box";
  ASSERT_NE(boxes->box(), nullptr);
  EXPECT_TRUE(boxes->box()->IsShown());
  EXPECT_FALSE(boxes->box()->IsModal());
  const wxString shown = textOf(*boxes->box());
  // What the engine still reports of an earlier test may come with them.
  EXPECT_NE(shown.Find("The first device did not start\nThe second device did not start"), wxNOT_FOUND)
      << shown.utf8_string();

  Display* display = openTestDisplay();
  ASSERT_NE(display, nullptr);
  const Window main = windowTitled(display, frame->GetTitle().utf8_string());
  ASSERT_NE(main, 0u);
  dialogs.give({wxID_NO});
  askToDelete(display, main);
  for (int waited = 0; waited < 3000 && dialogs.asked().empty(); waited += 50) settle(50);
  XCloseDisplay(display);
  ASSERT_EQ(dialogs.asked().size(), 1u) << "the close reached its question";
  EXPECT_EQ(dialogs.asked()[0].message, "Quit Sorvalinte?");
  EXPECT_TRUE(frame->IsShown()) << "and No kept the program";
}

// Two paths may say the same in the same words, and a message may hold
// several lines or end with a line break: the box shows each line once, in
// the order they first came.
TEST_F(ErrorBoxes, NoLineShowsTwiceInOneBox) {
  wxLogWarning("The piece was cut short\nToo many events\n");
  wxLogMessage("Too many events");
  wxLog::FlushActive();
  wxLogError("The piece was cut short");
  wxLogMessage("Too many events\nThe tempo was kept");
  wxLog::FlushActive();
  settle(100);
  ASSERT_NE(boxes->box(), nullptr);
  const wxString shown = textOf(*boxes->box());
  for (const char* line : {"The piece was cut short", "Too many events", "The tempo was kept"})
    EXPECT_EQ(wxString(shown).Replace(line, ""), 1u) << line << " in " << shown.utf8_string();
  EXPECT_NE(shown.Find("The piece was cut short\nToo many events\nThe tempo was kept"), wxNOT_FOUND)
      << shown.utf8_string();
  EXPECT_EQ(shown.Find("\n\n"), wxNOT_FOUND) << "no blank line";
}

// Nothing outside the assistant takes input while it runs, so nothing could
// answer the box: what comes meanwhile waits for its close, and a device
// that fails at each restart is named once.
TEST_F(ErrorBoxes, WhatComesWhileTheAssistantRunsWaitsForItAndShowsOnce) {
  bool heldBack = false;
  dialogs.give({wxID_NONE, -1, [&](wxDialog&) {
                  for (int restart = 0; restart < 3; ++restart) {
                    wxLogError("No sound system");
                    wxLog::FlushActive();
                  }
                  heldBack = !boxes->box();
                }});
  runAssistant(*frame, 1);
  EXPECT_TRUE(heldBack);
  ASSERT_NE(boxes->box(), nullptr) << "shown once the assistant is gone";
  EXPECT_FALSE(boxes->box()->IsModal());
  wxLogError("No sound system");
  wxLog::FlushActive();
  wxString shown = textOf(*boxes->box());
  EXPECT_EQ(shown.Replace("No sound system", ""), 1u) << textOf(*boxes->box()).utf8_string();
}

// A report that comes while a question is open would cover it and take the
// key meant for it: it waits for the answer, then shows.
TEST_F(ErrorBoxes, WhatComesWhileAQuestionIsOpenWaitsForTheAnswer) {
  bool heldBack = false;
  dialogs.give({wxID_NONE, -1, [&](wxDialog&) {
                  wxLogError("The audio device did not start");
                  wxLog::FlushActive();
                  settle(500);
                  heldBack = !boxes->box();
                }});
  wxDialog question(frame, wxID_ANY, "Reset the hardware immediately?");
  question.ShowModal();
  EXPECT_TRUE(heldBack);
  for (int waited = 0; waited < 3000 && !boxes->box(); waited += 50) settle(50);
  ASSERT_NE(boxes->box(), nullptr) << "shown once the question is answered";
  EXPECT_NE(textOf(*boxes->box()).Find("The audio device did not start"), wxNOT_FOUND);
}
}  // namespace

// The plug-in editor frames of the main window: each shows its plug-in's
// editor, embedded for real into its host window, only while the user wants
// it and an editor is open; its menu saves and loads the plug-in's settings.

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <optional>

#include "app/shell/main_frame.h"
#include "app/shell/performance_windows.h"
#include "app/shell/window_globals.h"
#include "engine/audio/plugin_trust.h"
#include "engine/audio/vst_slots.h"
#include "engine/engine_locks.h"
#include "engine/solution.h"
#include "platform/plugins/plugin.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/scripted_chooser.h"
#include "tests/plugins/tiny_plugin_probes.h"
#include "ui/file_chooser.h"
#include "windows/vst_frame.h"
#include "windows/x11_window.h"

namespace {
// Drives the seven plug-in frames by sending the main window the menu events a user would, then
// reads the outcome from the frames' own flags and from the X server. The fixture also loads the
// tiny instrument's library itself, to reach the exported function that sets the size of editors
// opened later. A test therefore sets the size first, fills slots and restarts the hardware, and
// only then checks the frames. The settings tests reuse this with slot 0 loaded and a scripted
// file chooser in place.
class VstFrames : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library) << dlerror();
    open();
    settle();
    allowPlugin(SORV_TINY_INSTRUMENT);
  }
  // The size is put back first because dlclose only drops this fixture's reference: the library,
  // and the size set in it, can outlive the test.
  ~VstFrames() override {
    if (library) {
      editorSize(200, 100);
      dlclose(library);
    }
  }

  // Every editor the tiny instrument opens from now on.
  void editorSize(int width, int height) {
    reinterpret_cast<TinyInstrumentEditorSize>(dlsym(library, kTinyInstrumentEditorSize))(width, height);
  }

  // `file` in the instrument slots given, none in the others, and the
  // hardware started again as the Tools menu does.
  void restartWith(std::initializer_list<int> slots, const std::string& file = SORV_TINY_INSTRUMENT) {
    {
      // The inner braces release the engine lock before the restart command is sent, so its
      // handlers do not run with the lock held here.
      std::lock_guard lock(engineMutex);
      TavuMateriel& hardware = *currentSolution->hardware;
      // Slots filled by an earlier call must not linger: {0, 2} followed by {0} leaves slot 2
      // empty.
      for (std::string& name : hardware.vsti) name.clear();
      for (int slot : slots) {
        hardware.vsti[slot] = file;
        // Ports are numbered across the hardware, so the slot is offset here, while the names and
        // delays are indexed by slot alone.
        hardware.porton[kFirstVstPort + slot] = 1;
        hardware.vstdelayon[slot] = 0;
      }
    }
    command(frame, ID_RESTART_HARDWARE);
  }

  void command(wxWindow* window, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    window->ProcessWindowEvent(event);
    settle();
  }

  std::vector<bool> shown() const {
    std::vector<bool> states;
    // A frame that is gone counts as not shown, which keeps one entry per slot for comparing whole
    // vectors.
    for (auto& window : vstWindows) states.push_back(window && window.get()->IsShown());
    return states;
  }

  // A frame's place among the display's top windows, the lowest first.
  static int stackPlace(wxWindow& window) {
    const unsigned long id = x11WindowOf(window);
    Display* display = XOpenDisplay(nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    // XQueryTree lists children from the bottom of the stack up, so a greater index is nearer the
    // front. An id not found gives an index equal to count, returned as -1.
    const int place = static_cast<int>(std::find(children, children + count, id) - children);
    if (children) XFree(children);
    XCloseDisplay(display);
    return place < static_cast<int>(count) ? place : -1;
  }

  // The windows the plug-in made in a frame's host, with their sizes.
  static std::vector<wxSize> editorWindows(tavuVst& vst) {
    Display* display = XOpenDisplay(nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Only direct children of the host are listed; windows nested inside the editor would not be
    // counted.
    XQueryTree(display, x11WindowOf(*vst.editorHost), &root, &parent, &children, &count);
    std::vector<wxSize> sizes;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes = {};
      XGetWindowAttributes(display, children[i], &attributes);
      sizes.emplace_back(attributes.width, attributes.height);
    }
    if (children) XFree(children);
    XCloseDisplay(display);
    return sizes;
  }

  void* library = dlopen(SORV_TINY_INSTRUMENT, RTLD_NOW);
};

const std::vector<bool> kNoneShown(kVstSlots, false);

TEST_F(VstFrames, TheViewCommandShowsOnlyTheFramesWhoseEditorIsOpenAndRaisesTheFirst) {
  for (auto& window : vstWindows) ASSERT_TRUE(window) << "all seven made at start-up";
  command(frame, ID_VIEW_VST);
  EXPECT_EQ(shown(), kNoneShown) << "no plug-in loaded";

  restartWith({0, 2});
  std::vector<bool> expected = kNoneShown;
  expected[0] = expected[2] = true;
  EXPECT_EQ(shown(), expected) << "an editor that opens shows its frame";

  tavuVst& first = *vstWindows[0].get();
  tavuVst& third = *vstWindows[2].get();
  first.Close();
  settle();
  EXPECT_FALSE(first.IsShown()) << "closing only hides";
  EXPECT_EQ(vstWindows[0].get(), &first);
  command(frame, ID_VIEW_VST);
  EXPECT_EQ(shown(), expected) << "the closed one comes back, and no other";

  // Putting the third frame in front first, and asserting it, means the order checked below can
  // only come from the command.
  third.Raise();
  settle();
  ASSERT_GT(stackPlace(third), stackPlace(first));
  command(frame, ID_VIEW_VST);
  EXPECT_GT(stackPlace(first), stackPlace(third)) << "the first in front";

  dialogs.give({wxID_YES});
  ASSERT_TRUE(close());
  for (auto& window : vstWindows) EXPECT_FALSE(window);
  // The default is false, so a key that was never stored fails here too.
  EXPECT_TRUE(storedConfig()->ReadBool("view/vst", false));
}

TEST_F(VstFrames, AFrameTakesItsEditorsSizeOrKeepsItsOwnWhenTheEditorHasNone) {
  tavuVst& vst = *vstWindows[0].get();
  EXPECT_EQ(vst.GetTitle(), "Sorvalinte / VST");
  const wxSize before = vst.GetClientSize();
  struct Case {
    wxSize editor;
    // The rows depend on their order: 320 x 240 is taken from the first editor, then kept through
    // 0 x 0 and 0 x 90, as one zero side is enough, until 410 x 130 replaces it.
    wxSize client;  // of the frame and its host
  } cases[] = {{{320, 240}, {320, 240}}, {{0, 0}, {320, 240}}, {{0, 90}, {320, 240}}, {{410, 130}, {410, 130}}};
  // Were the frame 320 x 240 from the start, the first row would prove nothing.
  ASSERT_NE(before, wxSize(320, 240));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.editor.x << " x " << c.editor.y);
    editorSize(c.editor.x, c.editor.y);
    restartWith({0});
    ASSERT_TRUE(vst.editorOpen);
    EXPECT_TRUE(vst.IsShown());
    EXPECT_EQ(vst.GetClientSize(), c.client);
    EXPECT_EQ(vst.editorHost->GetSize(), c.client);
    EXPECT_EQ(vst.GetTitle(), "VST instrument 1: Tiny instrument");
    const std::vector<wxSize> editors = editorWindows(vst);
    ASSERT_EQ(editors.size(), 1u) << "the editor lives in the host";
    // An X window cannot have a zero side, so the 0 x 90 editor is expected as 1 x 90.
    EXPECT_EQ(editors[0], wxSize(std::max(c.editor.x, 1), std::max(c.editor.y, 1)));
  }
}

TEST_F(VstFrames, ARestartThatCannotLoadThePlugInHidesAFrameTheUserWants) {
  const std::string gone = home.file("gone.so");
  // Nothing creates this file; allowing it leaves the failed load, not a missing permission, as
  // the reason for hiding.
  allowPlugin(gone);
  tavuVst& vst = *vstWindows[1].get();
  restartWith({1});
  ASSERT_TRUE(vst.IsShown());
  restartWith({1}, gone);
  // Still wanted, so the frame is hidden by the missing editor alone.
  EXPECT_TRUE(vst.wanted);
  EXPECT_FALSE(vst.editorOpen);
  EXPECT_FALSE(vst.IsShown());
  command(frame, ID_VIEW_VST);
  EXPECT_EQ(shown(), kNoneShown);
  EXPECT_EQ(editorWindows(vst).size(), 0u) << "the old plug-in took its editor with it";
}

class VstSettingsFiles : public VstFrames {
 protected:
  void SetUp() override {
    VstFrames::SetUp();
    auto scripted = std::make_unique<ScriptedChooser>();
    // The raw pointer is taken before the move gives ownership away; it serves until the
    // destructor installs another chooser.
    chooser = scripted.get();
    installFileChooser(std::move(scripted));
    restartWith({0});
  }
  ~VstSettingsFiles() override { installFileChooser(nullptr); }

  // Fetched anew at each call, since a restart may replace the plug-in; slot 0 must be loaded, as
  // SetUp leaves it.
  static platform::plugins::Plugin& plugin() { return *vstHandleOfSlot(0); }

  ScriptedChooser* chooser = nullptr;
};

TEST_F(VstSettingsFiles, SavedSettingsComeBackThroughTheFramesMenu) {
  tavuVst& vst = *vstWindows[0].get();
  const wxString path = home.file("soft.fxp");
  plugin().setParameter(0, 0.25f);
  // One answer for the save, one for the load, both naming the same file.
  chooser->answers = {path, path};
  command(&vst, wxID_SAVE);
  ASSERT_TRUE(std::filesystem::exists(path.utf8_string()));
  // Moved away from the saved 0.25, so that only loading the file can bring it back.
  plugin().setParameter(0, 0.75f);
  command(&vst, wxID_OPEN);
  EXPECT_FLOAT_EQ(plugin().parameter(0), 0.25f);

  ASSERT_EQ(chooser->asked.size(), 2u);
  for (const FileChoice& choice : chooser->asked) EXPECT_EQ(choice.wildcard, "FXP (*.fxp)|*.fxp;*.FXP");
  EXPECT_TRUE(chooser->asked[0].save) << "asks before replacing a file";
  EXPECT_EQ(chooser->asked[0].title, "Select a file to save the settings to.");
  EXPECT_FALSE(chooser->asked[1].save);
  EXPECT_EQ(chooser->asked[1].title, "Select a file holding settings.");
}

TEST_F(VstSettingsFiles, ACancelledChoiceDoesNothing) {
  tavuVst& vst = *vstWindows[0].get();
  const std::vector<std::string> before = home.names();
  const int errors = log->count(wxLOG_Error, "");
  plugin().setParameter(0, 0.75f);
  // An empty optional stands for a cancelled chooser, once for each command.
  chooser->answers = {std::nullopt, std::nullopt};
  command(&vst, wxID_SAVE);
  command(&vst, wxID_OPEN);
  EXPECT_EQ(chooser->asked.size(), 2u);
  EXPECT_EQ(home.names(), before);
  EXPECT_FLOAT_EQ(plugin().parameter(0), 0.75f);
  EXPECT_EQ(log->count(wxLOG_Error, ""), errors);
}
}  // namespace

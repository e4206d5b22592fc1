// The joystick plug-in as the program loads and ticks it, with the tiny
// plug-ins built beside the tests.

#include "windows/joystick_plugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {
// Drives a JoystickPlugin through load, init, tick and unload against real shared libraries, whose
// paths come from the SORV_ macros. The checks look at the shared data block, at the messages a
// tick hands to its callback and at the exact log lines. Helpers look from outside: one asks the
// dynamic loader whether a library is still mapped, another reads counters the plug-in exports. A
// loaded library is one image per process, so a handle left open in one place changes what the
// unloading checks see.
const wxString kPlugin = SORV_TINY_JOYSTICK;

// The log's lines without their time, each after its level.
class PlainLog {
 public:
  // The timestamp format is global to wxLog, so it is saved before being switched off and put back
  // by the destructor; otherwise later tests would log without times.
  PlainLog() : timestamp_(wxLog::GetTimestamp()) { wxLog::DisableTimestamp(); }
  ~PlainLog() { wxLog::SetTimestamp(timestamp_); }

  // Only wxLOG_Error gets "error| "; a warning and a plain message both come out as "other| ".
  std::vector<std::string> lines() {
    std::vector<std::string> lines;
    for (const LogCapture::Record& record : capture_.records())
      lines.push_back((record.level == wxLOG_Error ? "error| " : "other| ") + record.text);
    return lines;
  }

 private:
  wxString timestamp_;
  LogCapture capture_;
};

std::vector<MidiMsg> tick(JoystickPlugin& plugin) {
  std::vector<MidiMsg> sent;
  plugin.tick([&](MidiMsg m) { sent.push_back(m); });
  return sent;
}

bool mapped(const wxString& path) {
  // RTLD_NOLOAD returns a handle only if the library is already in the process. That handle counts
  // as a reference, so it is closed at once, or the question itself would keep the library mapped.
  void* handle = dlopen(path.utf8_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Reads the tiny plug-in's probes through a handle of its own.
class Probes {
 public:
  // Opening the same path again gives the image the plug-in already uses, so both see the same
  // globals. wxDL_VERBATIM keeps wxWidgets from altering the file name.
  explicit Probes(const wxString& path) : library_(path, wxDL_NOW | wxDL_VERBATIM) {}
  int initCalls() const { return *static_cast<int*>(library_.GetSymbol("tinyInitCalls")); }
  int countAtInit() const { return *static_cast<int*>(library_.GetSymbol("tinyCountAtInit")); }

 private:
  wxDynamicLibrary library_;
};

TEST(JoystickPlugin, ACompletePluginLoadsWithTheJoysticksMarkedAbsent) {
  PlainLog log;
  JoystickPlugin plugin;
  ASSERT_TRUE(plugin.load(kPlugin));
  EXPECT_TRUE(plugin.loaded());
  ASSERT_NE(plugin.data(), nullptr);
  EXPECT_EQ(plugin.data()->words[joystickWord(0)], 0);
  EXPECT_EQ(plugin.data()->words[joystickWord(1)], 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST(JoystickPlugin, InitClearsTheMessagesAndGivesThePluginTheClockPeriod) {
  JoystickPlugin plugin;
  ASSERT_TRUE(plugin.load(kPlugin));
  const Probes probes(kPlugin);
  // The counter belongs to the library, not to this JoystickPlugin, so the test checks its growth
  // and not a fixed value.
  const int callsBefore = probes.initCalls();
  plugin.init(20);
  EXPECT_EQ(probes.initCalls(), callsBefore + 1);
  EXPECT_EQ(probes.countAtInit(), 0);
  EXPECT_EQ(plugin.data()->words[kClockPeriodWord], 20);
}

TEST(JoystickPlugin, EachTickHandsOnThePluginsMessagesInOrder) {
  JoystickPlugin plugin;
  ASSERT_TRUE(plugin.load(kPlugin));
  plugin.init(20);
  struct Case {
    int rawX;
    int pitch;
  };
  // The expected pitch is the raw X held to 0..127: 60 stays, 500 becomes 127 and -3 becomes 0.
  const Case cases[] = {{60, 60}, {500, 127}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rawX);
    plugin.data()->words[axisWord(0, 0) + kAxisRawValue] = c.rawX;
    // Comparing whole vectors also shows that nothing is left over from the previous tick.
    EXPECT_EQ(tick(plugin), (std::vector<MidiMsg>{makeMidiMsg(0x90, c.pitch, 100), makeMidiMsg(0xB0, 7, 20)}));
  }
}

TEST(JoystickPlugin, ALibraryThatCannotBeLoadedIsReportedAndNotUsed) {
  // The percent signs would be taken as conversions if the path were ever used as a format string;
  // the expected line has them unchanged.
  const wxString path = "/nonexistent/%s%d%n.so";
  PlainLog log;
  JoystickPlugin plugin;
  EXPECT_FALSE(plugin.load(path));
  EXPECT_FALSE(plugin.loaded());
  EXPECT_EQ(plugin.data(), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"other| Unable to load joystick dll /nonexistent/%s%d%n.so"});
  EXPECT_TRUE(tick(plugin).empty());
}

TEST(JoystickPlugin, EveryMissingExportIsReportedAndTheLibraryUnloaded) {
  struct Case {
    const char* name;
    wxString path;
    std::vector<std::string> errors;
  };
  const std::string noInit = SORV_TINY_JOYSTICK_NO_INIT;
  const std::string none = SORV_TINY_NO_EFFECT;
  // Loading goes on past the first missing export, so the second case expects four lines, in
  // lookup order.
  const Case cases[] = {
      {"without jinit", noInit, {"error| Error: Unable to load function <jinit> from joystick dll " + noInit}},
      {"without any",
       none,
       {"error| Error: Unable to load symbol <jmsgs> from joystick dll " + none,
        "error| Error: Unable to load symbol <jdata> from joystick dll " + none,
        "error| Error: Unable to load function <jsorvalinte> from joystick dll " + none,
        "error| Error: Unable to load function <jinit> from joystick dll " + none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainLog log;
    JoystickPlugin plugin;
    EXPECT_FALSE(plugin.load(c.path));
    EXPECT_FALSE(plugin.loaded());
    EXPECT_EQ(plugin.data(), nullptr);
    EXPECT_EQ(log.lines(), c.errors);
    EXPECT_FALSE(mapped(c.path));
    EXPECT_TRUE(tick(plugin).empty());
  }
}

TEST(JoystickPlugin, ACompletePluginReplacesAnIncompleteOne) {
  JoystickPlugin plugin;
  {
    // Absorbs the error line of the failed load, which another test checks.
    PlainLog quiet;
    EXPECT_FALSE(plugin.load(SORV_TINY_JOYSTICK_NO_INIT));
  }
  ASSERT_TRUE(plugin.load(kPlugin));
  plugin.init(20);
  EXPECT_EQ(tick(plugin).size(), 2u);
}

TEST(JoystickPlugin, UnloadingReleasesTheLibrary) {
  JoystickPlugin plugin;
  ASSERT_TRUE(plugin.load(kPlugin));
  plugin.unload();
  EXPECT_FALSE(plugin.loaded());
  EXPECT_EQ(plugin.data(), nullptr);
  // Holds only while nobody else has the library open, hence no Probes in this test.
  EXPECT_FALSE(mapped(kPlugin));
  EXPECT_TRUE(tick(plugin).empty());
}

TEST(JoystickPlugin, ACountBeyondTheMessageBlockIsBoundedAndReportedOncePerLoad) {
  const wxString path = SORV_TINY_JOYSTICK_FLOOD;
  const std::string overflow =
      "error| Error: Joystick dll " + path.ToStdString() + " sent 300 messages; only the first 256 are used";
  PlainLog log;
  JoystickPlugin plugin;
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(plugin.load(path));
    plugin.init(20);
    // Two ticks in each of two loads overflow four times, yet two lines are expected: loading
    // again allows a new report.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(tick(plugin).size(), std::size_t{kJoystickPluginMessageCapacity});
  }
  EXPECT_EQ(log.lines(), (std::vector<std::string>{overflow, overflow}));
}

TEST(JoystickPlugin, ANegativeCountSendsNothing) {
  PlainLog log;
  JoystickPlugin plugin;
  ASSERT_TRUE(plugin.load(SORV_TINY_JOYSTICK_NEGATIVE));
  plugin.init(20);
  // A negative count is treated as no messages and, unlike one that is too large, is not logged.
  EXPECT_TRUE(tick(plugin).empty());
  EXPECT_TRUE(log.lines().empty());
}
}  // namespace

// The configuration file as the start finds it and saves leave it, the
// language chosen at start, the audio defaults and the start-up checks of
// the per-user folder.

#include "ui/config_store.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/translation.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "app/startup/startup_checks.h"
#include "documents/atomic_save.h"
#include "tests/app/dialog_answers.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

// Gives each test its own home folder, so that configuration files and exported scripts land there
// and go away with it.
class ConfigStore : public testing::Test {
 protected:
  ConfigStore() {
    setenv("HOME", home.path().c_str(), 1);
    // LC_ALL and LC_MESSAGES would outrank the LANG a test sets, and XDG_CONFIG_HOME would lead
    // away from the .config folder under HOME.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "XDG_CONFIG_HOME"}) unsetenv(name);
  }
  std::unique_ptr<wxFileConfig> freshConfig() const {
    // A store saves its changes when destroyed, so the file of the previous case may still be
    // there; removing a missing one is no error.
    fs::remove(home.file("test.conf"));
    return std::make_unique<wxFileConfig>("test", wxEmptyString, home.file("test.conf"), wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE);
  }
  static void write(const std::string& path, const std::string& text) {
    // Creating the parents lets a test name a nested path at once; some tests rely on this to
    // bring a folder into being.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempFolder home;
  DialogAnswers dialogs;
};

// A file that cannot serve, damaged or far too large for a configuration,
// is set aside with one message and the store starts from the defaults; the
// next start finds what this one saved, and no complaint.
TEST_F(ConfigStore, AConfigurationThatCannotServeIsSetAsideOnce) {
  // Each case makes two starts over the same folder: the first may set the file aside and then
  // writes an entry, the second must find that entry without a message.
  struct Case {
    const char* what;
    std::optional<std::string> text;  // the file the start finds
    bool earlierSetAside;             // with one an earlier start set aside
    long language;                    // what the store reads, 0: nothing
    const char* setAside;             // its new name, "": kept
  };
  const std::string good = "[gui]\nlanguage=78\n";
  // Comment lines of 100 bytes each take the 18 bytes of the good file just past 1 MiB. The
  // content stays well formed, so size alone can make it unfit.
  std::string large = good;
  while (large.size() <= 1024 * 1024) large += "# " + std::string(97, 'x') + "\n";
  const Case cases[] = {
      {"none", std::nullopt, false, 0, ""},
      {"a good one", good, false, 78, ""},
      {"a group left open", "[gui\nlanguage=78\n", false, 0, "Sorvalinte.conf.damaged"},
      {"a line without a value", "[gui]\nlanguage\n", false, 0, "Sorvalinte.conf.damaged"},
      {"an entry twice", "[gui]\nlanguage=78\nlanguage=56\n", false, 0, "Sorvalinte.conf.damaged"},
      {"a good one too large", large, false, 0, "Sorvalinte.conf.damaged"},
      {"a damaged one again", "[gui\n", true, 0, "Sorvalinte.conf.damaged-2"},
  };
  const std::string folder = home.file(".config");
  const std::string path = folder + "/Sorvalinte.conf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file set aside by the previous case would otherwise take the name this one expects.
    fs::remove_all(folder);
    if (c.text) write(path, *c.text);
    // Occupies the first name, so the store has to pick the next one, and this file must keep its
    // text.
    if (c.earlierSetAside) write(path + ".damaged", "earlier");
    {
      // Starts before the store is created, so that messages from loading the file count too.
      LogCapture log;
      wxString setAside;
      auto config = createConfigStore(setAside);
      if (!setAside.empty()) reportSetAsideConfiguration(setAside);
      // *c.setAside is the first character of the name, zero for "", and so tells whether the file
      // should be set aside.
      EXPECT_EQ(setAside, *c.setAside ? folder + "/" + c.setAside : "");
      EXPECT_EQ(config->ReadLong("gui/language", 0), c.language);
      const auto records = log.records();
      // An assertion rather than an expectation, because records[0] is read below.
      ASSERT_EQ(records.size(), *c.setAside ? 1u : 0u) << (records.empty() ? "" : records[0].text);
      if (*c.setAside) {
        EXPECT_EQ(records[0].level, wxLOG_Warning);
        EXPECT_NE(records[0].text.find(setAside.utf8_string()), std::string::npos) << records[0].text;
        EXPECT_EQ(read(setAside.utf8_string()), *c.text);
      }
      if (c.earlierSetAside) {
        EXPECT_EQ(read(path + ".damaged"), "earlier");
      }
      // Not flushed here: it reaches the file when the store goes out of scope at the end of this
      // block, before the second start.
      config->Write("view/intro", false);
    }
    LogCapture log;
    wxString setAside;
    auto config = createConfigStore(setAside);
    EXPECT_TRUE(setAside.empty());
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(config->ReadLong("gui/language", 0), c.language);
    EXPECT_TRUE(config->Exists("view/intro")) << "saved at the end of the first start";
  }
}

// A save that stops before the new file is whole leaves the last one saved,
// so that the next start is not a first start.
TEST_F(ConfigStore, ASaveThatStopsLeavesTheLastConfigurationWhole) {
  const fs::path folder = home.file(".config");
  for (SaveStep step : {SaveStep::write, SaveStep::rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    fs::remove_all(folder);
    wxString setAside;
    auto config = createConfigStore(setAside);
    config->Write("gui/language", 78);
    // Puts 78 on the disk as the last good save; the 56 written next exists only in memory until a
    // flush succeeds.
    ASSERT_TRUE(config->Flush());
    config->Write("gui/language", 56);
    // Set after the good save, so that only the next flush meets the failure. It is lifted below
    // before another store is opened.
    failSaveStepForTesting(step);
    {
      LogCapture log;
      EXPECT_FALSE(config->Flush());
    }
    failSaveStepForTesting(std::nullopt);
    // A second store reads the file afresh, while the first still holds the unsaved 56.
    EXPECT_EQ(createConfigStore(setAside)->ReadLong("gui/language", 0), 78);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // The exact list also shows that the stopped save left no partial file behind.
    EXPECT_EQ(names, std::vector<std::string>{"Sorvalinte.conf"});
    EXPECT_TRUE(config->Flush()) << "the next save writes what the failed one did not";
    EXPECT_EQ(createConfigStore(setAside)->ReadLong("gui/language", 0), 56);
  }
}

TEST_F(ConfigStore, TheLanguageComesFromTheStoreTheSystemOrTheUser) {
  struct Case {
    const char* what;
    const char* system;
    long stored;                   // 0: none
    DialogAnswers::Answer answer;  // wxID_NONE: no question expected
    // 78 stands for French and 56 for English, as the cases show.
    int language;
  };
  // A stored language outranks the system and is reduced to one of the two: 80 becomes 78, 3
  // becomes 56. With none stored, a French or English system decides silently, while German and
  // Esperanto bring the question, where choice 0 is English and 1 French. Cancelling gives English
  // even with French selected.
  const Case cases[] = {
      {"a French system", "fr_CA.UTF-8", 0, {wxID_NONE}, 78},
      {"an English system", "en_AU.UTF-8", 0, {wxID_NONE}, 56},
      {"German, answered French", "de_DE.UTF-8", 0, {wxID_OK, 1}, 78},
      {"German, answered English", "de_DE.UTF-8", 0, {wxID_OK, 0}, 56},
      {"German, cancelled", "de_DE.UTF-8", 0, {wxID_CANCEL, 1}, 56},
      {"Esperanto, answered French", "eo", 0, {wxID_OK, 1}, 78},
      {"Esperanto, cancelled", "eo", 0, {wxID_CANCEL}, 56},
      {"a stored French variant", "de_DE.UTF-8", 80, {wxID_NONE}, 78},
      {"a stored other language", "fr_FR.UTF-8", 3, {wxID_NONE}, 56},
      {"a stored French", "en_GB.UTF-8", 78, {wxID_NONE}, 78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("LANG", c.system, 1);
    // The fixture's dialogs serve every case, so the questions of the previous one must not be
    // counted again.
    dialogs.clear();
    auto config = freshConfig();
    if (c.stored) config->Write("gui/language", c.stored);
    if (c.answer.code != wxID_NONE) dialogs.give(c.answer);
    EXPECT_EQ(chooseLanguage(*config, 0), c.language);
    // The result is stored in every case, including those settled without a question.
    EXPECT_EQ(config->ReadLong("gui/language", 0), c.language);
    EXPECT_EQ(dialogs.asked().size(), c.answer.code != wxID_NONE ? 1u : 0u);
    if (!dialogs.asked().empty()) {
      EXPECT_EQ(dialogs.asked()[0].title, "Language");
    }
    // The source texts are French, so French leaves them as they are and English changes them.
    // This shows that the translation is in force, beyond the number returned.
    EXPECT_EQ(wxGetTranslation("&Fichier"), c.language == 78 ? "&Fichier" : "&File");
  }
}

TEST_F(ConfigStore, AGivenLanguageIsStoredNormalised) {
  auto config = freshConfig();
  config->Write("gui/language", 56);
  // The language given, 81, wins over the stored 56 and is reduced to 78; the 0 passed in the test
  // above means none given.
  EXPECT_EQ(chooseLanguage(*config, 81), 78);
  EXPECT_EQ(config->ReadLong("gui/language", 0), 78);
  EXPECT_TRUE(dialogs.asked().empty());
}

TEST_F(ConfigStore, TheAudioDefaultsAreThereOnlyWhenBothAreStored) {
  // Each value falls back on its own, the driver to -1 and the delay to 45, while the result is
  // true only when both were stored.
  struct Case {
    const char* what;
    long driver, delay;  // -100: not stored
    int expectedDriver, expectedDelay;
    bool both;
  };
  const Case cases[] = {
      {"neither", -100, -100, -1, 45, false},
      {"the driver only", 2, -100, 2, 45, false},
      {"the delay only", -100, 70, -1, 70, false},
      {"both", 1, 30, 1, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto config = freshConfig();
    if (c.driver != -100) config->Write("default/audiodriver", c.driver);
    if (c.delay != -100) config->Write("default/audiodelay", c.delay);
    // 99 is neither a default nor a stored value, so the checks below prove that both were set.
    int driver = 99, delay = 99;
    EXPECT_EQ(readAudioDriverSettings(*config, driver, delay), c.both);
    EXPECT_EQ(driver, c.expectedDriver);
    EXPECT_EQ(delay, c.expectedDelay);
  }
  auto config = freshConfig();
  writeAudioDriverSettings(*config, 3, 60);
  int driver = 0, delay = 0;
  EXPECT_TRUE(readAudioDriverSettings(*config, driver, delay));
  EXPECT_EQ(driver, 3);
  EXPECT_EQ(delay, 60);
}

TEST_F(ConfigStore, TheFirstStartMarkerBringsTheAssistantBack) {
  const std::string data = home.file("data");
  for (bool marker : {false, true}) {
    SCOPED_TRACE(marker ? "with the marker" : "without");
    auto config = freshConfig();
    // Turned off first, so that only the marker can turn it on again.
    config->Write("view/intro", false);
    if (marker) write(data + "/start.tmp", "");
    // Needed for the case without the marker; with it, writing the marker has already made the
    // folder.
    fs::create_directories(data);
    runStartupChecks(*config, data);
    EXPECT_EQ(config->ReadBool("view/intro", false), marker);
    // The marker is used up by the check, so it brings the assistant back once.
    EXPECT_FALSE(fs::exists(data + "/start.tmp"));
  }
}

TEST_F(ConfigStore, TheExportScriptMovesToTheScoreEditorsFolder) {
  const std::string data = home.file("data");
  const std::string script = data + "/exportSorvalinte.mys";
  const std::string exported = (exportScriptFolder() + "/exportSorvalinte.mys").utf8_string();
  // Checked before anything is written there, as a folder outside the temporary home could be a
  // real one. Searching backwards from position 0 can match only at the start of the path.
  ASSERT_EQ(exported.rfind(home.path().string(), 0), 0u) << "under the home of the test";
  auto config = freshConfig();

  write(script, "new");
  runStartupChecks(*config, data);
  EXPECT_TRUE(fs::exists(script)) << "no score editor, nothing moves";

  // Writing the old script also creates the editor's folder, which is what lets the move happen;
  // the new text must then replace the old.
  write(exported, "old");
  runStartupChecks(*config, data);
  EXPECT_EQ(read(exported), "new");
  EXPECT_FALSE(fs::exists(script));
  runStartupChecks(*config, data);
  EXPECT_EQ(read(exported), "new") << "a later start finds nothing to move";
}

TEST_F(ConfigStore, AFolderThatCannotBeReadOrAFileThatCannotBeCopiedIsReported) {
  LogCapture log;
  copyFolder(home.file("missing"), "*.mys", home.file("to"));
  EXPECT_EQ(log.count(wxLOG_Error, "Error read dir " + home.file("missing")), 1);

  write(home.file("from/a.mys"), "a");
  write(home.file("from/b.txt"), "b");
  // The target folder is missing and is not created, so the copy fails and the source must stay.
  copyFolder(home.file("from"), "*.mys", home.file("no such folder"));
  EXPECT_EQ(log.count(wxLOG_Error, "Error copy " + home.file("from/a.mys")), 1);
  EXPECT_TRUE(fs::exists(home.file("from/a.mys"))) << "what cannot be copied stays";

  // With the target in place the same call succeeds, and now the source is removed: a copy that
  // works is a move.
  fs::create_directories(home.file("to"));
  copyFolder(home.file("from"), "*.mys", home.file("to"));
  EXPECT_TRUE(fs::exists(home.file("to/a.mys")));
  EXPECT_FALSE(fs::exists(home.file("to/b.txt"))) << "only what the pattern names";
  EXPECT_FALSE(fs::exists(home.file("from/a.mys")));
}
}  // namespace

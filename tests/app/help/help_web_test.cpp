// The Help menu: the help book of the current language, the web site's
// pages in the browser, the update check against a site of the test's own,
// the about box, and the score window's entries that call the same handlers.

#include <gtest/gtest.h>
#include <wx/html/helpfrm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/help/browser.h"
#include "app/help/help_book.h"
#include "app/help/update_check.h"
#include "app/help/web_site.h"
#include "app/shell/window_globals.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "ui/config_store.h"
#include "ui/languages.h"
#include "ui/translate.h"
#include "windows/score_window.h"

namespace {
// What the browser was asked to open, and whether it starts.
struct BrowserRecord {
  // Addresses in the order they were asked for, as UTF-8. An address is kept even when the browser
  // is set not to start.
  std::vector<std::string> opened;
  bool starts = true;
};

// Stands in for the desktop's browser and launches nothing. The installed object is handed over to
// the program, so what it records lives outside it, in a record that must outlive it.
class RecordingBrowser : public Browser {
 public:
  explicit RecordingBrowser(BrowserRecord& record) : record_(record) {}
  void open(const wxString& address, std::function<void()> failed) override {
    record_.opened.push_back(address.utf8_string());
    // Reports the failure before open() returns, so a test can look for the box right after the
    // command without running the event loop.
    if (!record_.starts) failed();
  }

 private:
  BrowserRecord& record_;
};

// The program's site and browser, the test's own while it lives.
class TestSite {
 public:
  // The record is a member declared further down, but the constructor's body runs once all members
  // exist, so the reference is good from the start.
  TestSite() { installBrowser(std::make_unique<RecordingBrowser>(browser)); }
  ~TestSite() {
    // The recording browser is taken out in the destructor's body, while the record it refers to
    // is still alive. Members are destroyed after that.
    installBrowser(nullptr);
    overrideWebSiteAddress(wxEmptyString);
  }
  // May be called again while the object lives: the update table below moves to a new address for
  // each row.
  void pointAt(const std::string& address) { overrideWebSiteAddress(wxString::FromUTF8(address)); }
  BrowserRecord browser;
};

// An address where nothing listens: a server's, once it has gone.
std::string deadAddress() { return LoopbackHttpServer({}).address(); }

// Hands the window the event its menu entry would raise. The handlers have run by the time this
// returns, but the result is dropped, so an unhandled id shows up in a test's later expectations.
void runCommand(wxWindow& window, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  window.ProcessWindowEvent(command);
}

// Counts by title, so other boxes shown during start-up do not disturb the number. Each comparison
// adds 0 or 1.
int countAsked(const DialogAnswers& dialogs, const wxString& title) {
  int count = 0;
  for (const DialogAnswers::Asked& asked : dialogs.asked()) count += asked.title == title.utf8_string();
  return count;
}

// The check without a main window. A fresh fixture is made for each test, so no box, opened page
// or site address carries over from the test before.
class UpdateCheck : public testing::Test {
 protected:
  DialogAnswers dialogs;
  TestSite site;
};

// The rows take this build's number to be 20008: 20009 is newer, 20008 and 19999 are current. The
// whole body must be the number, so even a trailing line feed makes the answer unknown.
TEST_F(UpdateCheck, TheSitesAnswerOpensTheDownloadPageOrSaysWhatItFound) {
  struct Case {
    const char* name;
    std::optional<LoopbackHttpServer::Reply> reply;  // none: no server
    // The outcome to expect. The test never sees this value from the program; it infers it from
    // the page opened or the box shown.
    UpdateAnswer answer;
  };
  const Case cases[] = {
      {"a newer build", LoopbackHttpServer::Reply{200, "20009"}, UpdateAnswer::newer},
      {"this build", LoopbackHttpServer::Reply{200, "20008"}, UpdateAnswer::current},
      {"an older build", LoopbackHttpServer::Reply{200, "19999"}, UpdateAnswer::current},
      {"a line feed after the number", LoopbackHttpServer::Reply{200, "20009\n"}, UpdateAnswer::unknown},
      {"a blank after the number", LoopbackHttpServer::Reply{200, "20009 "}, UpdateAnswer::unknown},
      {"not a number", LoopbackHttpServer::Reply{200, "2000a9"}, UpdateAnswer::unknown},
      {"an empty body", LoopbackHttpServer::Reply{200, ""}, UpdateAnswer::unknown},
      {"page not found", LoopbackHttpServer::Reply{404, "20009"}, UpdateAnswer::unknown},
      {"no server", std::nullopt, UpdateAnswer::unknown},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Lives for one row, so the requests it lists are that row's alone.
    std::unique_ptr<LoopbackHttpServer> server;
    if (row.reply) server = std::make_unique<LoopbackHttpServer>(*row.reply);
    const std::string address = server ? server->address() : deadAddress();
    site.pointAt(address);
    // Boxes and opened pages pile up over the rows; without clearing them the counts below would
    // include earlier rows.
    dialogs.clear();
    site.browser.opened.clear();

    checkForUpdateInteractive(nullptr);

    if (server) {
      // Exactly one request, also after a 404 or a malformed body: the check does not try again.
      EXPECT_EQ(server->requestedPaths(), std::vector<std::string>{"/download/pccheckmaj.html"});
    }
    if (row.answer == UpdateAnswer::newer) {
      // The address already ends in a slash, so the page's path is appended without one.
      EXPECT_EQ(site.browser.opened, std::vector<std::string>{address + "download/pcmaj.php"});
      EXPECT_TRUE(dialogs.asked().empty());
    } else {
      EXPECT_TRUE(site.browser.opened.empty());
      // Stops the test here if no box came, since the lines below read the first one.
      ASSERT_EQ(dialogs.asked().size(), 1u);
      const wxString said = row.answer == UpdateAnswer::current
                                ? tr("Pas de Mise a jour disponible")
                                : wxString::Format(tr("Impossible de savoir si une mise a jour existe : %s ne repond "
                                                      "pas. Verifiez la connexion Internet et reessayez plus tard."),
                                                   address);
      EXPECT_EQ(dialogs.asked()[0].message, said.utf8_string()) << "a site that gives no number is not \"no update\"";
      EXPECT_EQ(dialogs.asked()[0].title, tr("Site Internet").utf8_string());
    }
  }
}

TEST_F(UpdateCheck, ASiteThatNeverAnswersHoldsTheCheckOnlyAFewSeconds) {
  // The last value makes the server accept the request and withhold its reply, so the status and
  // body given here do not matter.
  LoopbackHttpServer server({200, "", true});
  site.pointAt(server.address());
  // A steady clock, so that setting the system's time during the test cannot distort the measured
  // wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(askForUpdate(), UpdateAnswer::unknown);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // A refused connection would also give a quick "unknown"; this shows that the wait was for a
  // reply.
  EXPECT_EQ(server.requestedPaths().size(), 1u) << "the request reached the server";
}

TEST_F(UpdateCheck, ABuildWithNoSiteAsksNothingAndSaysSo) {
  site.pointAt("http://www.sorvalinte.example/");
  // A result of its own, distinct from unknown, so the user is told that no site is configured
  // rather than to check the connection.
  EXPECT_EQ(askForUpdate(), UpdateAnswer::noSite);
  checkForUpdateInteractive(nullptr);
  EXPECT_TRUE(site.browser.opened.empty());
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].message,
            tr("Aucun site de mise a jour n'est configure dans cette version : impossible de chercher une nouvelle "
               "version.")
                .utf8_string());
  EXPECT_EQ(dialogs.asked()[0].title, tr("Site Internet").utf8_string());
}

TEST(WebSite, OnlyAHostUnderTheReservedExampleDomainIsNoSite) {
  const std::pair<const char*, bool> cases[] = {
      {"http://www.sorvalinte.example/", true},
      {"http://WWW.Sorvalinte.EXAMPLE/", true},
      {"http://example:8080/sorvalinte/", true},
      {"http://sorvalinte.example.org/", false},
      {"http://www.example.com/", false},
      {"http://www.myexample/", false},
      {"http://127.0.0.1:8080/www.sorvalinte.example/", false},
  };
  for (const auto& [address, placeholder] : cases) {
    overrideWebSiteAddress(address);
    EXPECT_EQ(webSiteIsPlaceholder(), placeholder) << address;
  }
  // The override is global and no TestSite is here to undo it. The loop uses EXPECT, so a failed
  // row still gets this far.
  overrideWebSiteAddress(wxEmptyString);
}

// The start-up check, at most once every 30 days.
struct StartupCase {
  // Also becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  bool option;
  int daysAgo;  // of the last check; -1: none stored
  const char* body;
  int answer;  // to the question, when asked
  // These three build on each other in the rows: the download page opens only after the question,
  // and the question comes only after a check.
  bool checked;
  bool asked;
  bool downloadOpened;
};

// GoogleTest finds this through the parameter's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const StartupCase& row, std::ostream* out) { *out << row.name; }

// Takes the parameter interface alone, because MainWindowTest already brings the test base class
// and a second one would make it ambiguous.
class StartupUpdateCheck : public MainWindowTest, public testing::WithParamInterface<StartupCase> {
 protected:
  TestSite site;
};

TEST_P(StartupUpdateCheck, FollowsTheCalendarAndTheOption) {
  const StartupCase& row = GetParam();
  LoopbackHttpServer server({200, row.body});
  site.pointAt(server.address());
  const long today = todayDayNumber();
  // The check runs while the window opens, so the site, the stored settings and the answer must
  // all be in place before open(). With daysAgo at -1 the day is left out, as on a first start.
  storeConfig([&](wxConfigBase& config) {
    config.Write("info/detectversion", row.option);
    if (row.daysAgo >= 0) config.Write("info/monthlastdetect", today - row.daysAgo);
  });
  dialogs.give({row.answer});

  open();

  const long stored = frame->configStore->ReadLong("info/monthlastdetect", -1);
  // A check, or a first start, stores today. Otherwise the old day stays: after 29 days it is
  // still today - 29, so the count goes on instead of starting anew at each launch.
  const long expected = row.checked || row.daysAgo < 0 ? today : today - row.daysAgo;
  EXPECT_EQ(stored, row.option || row.daysAgo >= 0 ? expected : -1);
  EXPECT_EQ(frame->GetMenuBar()->IsChecked(ID_DETECT_UPDATES), row.option);
  const size_t requests = server.requestedPaths().size();
  // The recording browser fetches nothing, so the second request is the program's own, made after
  // OK and before the page opens. Cancel leaves it at one.
  EXPECT_EQ(requests, row.checked ? (row.downloadOpened ? 2u : 1u) : 0u);
  ASSERT_EQ(countAsked(dialogs, tr("Nouvelle version")), row.asked ? 1 : 0);
  for (const DialogAnswers::Asked& asked : dialogs.asked()) {
    if (asked.title == tr("Nouvelle version").utf8_string()) {
      EXPECT_EQ(asked.message, tr("Une mise a jour est disponible sur Internet").utf8_string());
    }
  }
  EXPECT_EQ(site.browser.opened, row.downloadOpened ? std::vector<std::string>{server.address() + "download/pcmaj.php"}
                                                    : std::vector<std::string>{});
}

// 29 and 30 days pin the limit from both sides: the thirtieth day already checks.
INSTANTIATE_TEST_SUITE_P(
    Days, StartupUpdateCheck,
    testing::Values(StartupCase{"firstStartStoresTodayOnly", true, -1, "20009", wxID_OK, false, false, false},
                    StartupCase{"twentyNineDaysDoNothing", true, 29, "20009", wxID_OK, false, false, false},
                    StartupCase{"thirtyDaysAskAndOkOpensTheDownloadPage", true, 30, "20009", wxID_OK, true, true, true},
                    StartupCase{"thirtyDaysAskAndCancelOpensNothing", true, 30, "20009", wxID_CANCEL, true, true,
                                false},
                    StartupCase{"thirtyDaysWithNoNewerBuildAskNothing", true, 30, "20008", wxID_OK, true, false, false},
                    StartupCase{"optionOffDoesNothing", false, 40, "20009", wxID_OK, false, false, false}),
    [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

using HelpMenu = MainWindowTest;

TEST_F(HelpMenu, WebPagesOpenInTheBrowserOrSayWhyNot) {
  TestSite site;
  // The update check is the one command here that contacts the server; the other pages go no
  // further than the recording browser.
  LoopbackHttpServer server({200, "20009"});
  site.pointAt(server.address());
  const std::string address = server.address();
  open();

  runCommand(*frame, ID_WEB_HOME);
  runCommand(*frame, ID_WEB_FORUM);
  runCommand(*frame, ID_WEB_FAQ);
  runCommand(*frame, ID_CHECK_UPDATE);
  EXPECT_EQ(site.browser.opened,
            (std::vector<std::string>{address, address + "smf/index.php", address + "support/faq.php",
                                      address + "download/pcmaj.php"}));
  EXPECT_TRUE(dialogs.asked().empty());

  site.browser.starts = false;
  runCommand(*frame, ID_WEB_FAQ);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  // The box names the site's address, not the page that was asked for.
  EXPECT_EQ(dialogs.asked()[0].message, (tr("Impossibilite d'ouvrir ") + address).utf8_string());
  EXPECT_EQ(dialogs.asked()[0].title, tr("Site Internet").utf8_string());
}

// The title of the book the help viewer holds, and whether it is shown.
std::string shownBookTitle(const HelpBook& book) {
  wxHtmlHelpController* viewer = book.viewer();
  // The viewer may be missing, have no window yet or have a hidden one; these are tested in that
  // order because each step needs the one before.
  if (!viewer || !viewer->GetFrame() || !viewer->GetFrame()->IsShown()) return "(not shown)";
  const wxHtmlBookRecArray& books = viewer->GetHelpData()->GetBookRecArray();
  // More than one book gives a count instead of a title, so a language change that added a book
  // without removing the old one would fail the comparison.
  return books.size() == 1 ? books[0].GetTitle().utf8_string() : "(" + std::to_string(books.size()) + " books)";
}

TEST_F(HelpMenu, HelpShowsTheBookOfTheCurrentLanguage) {
  // Stored before open(), which loads the book for the language it finds.
  storeConfig([](wxConfigBase& config) { config.Write("gui/language", kStoredFrench); });
  open();
  ASSERT_TRUE(frame->helpController->viewer()) << "the book is opened at start-up";
  // Read straight from the help data, since the viewer is not on screen yet and shownBookTitle()
  // would say so.
  EXPECT_EQ(frame->helpController->viewer()->GetHelpData()->GetBookRecArray()[0].GetTitle(), "Aide de Sorvalinte");

  runCommand(*frame, wxID_HELP);
  EXPECT_EQ(shownBookTitle(*frame->helpController), "Aide de Sorvalinte");

  // The same window stays open: the next help command must replace the book without a restart.
  chooseLanguage(*frame->configStore, kStoredEnglish);
  runCommand(*frame, wxID_HELP);
  EXPECT_EQ(shownBookTitle(*frame->helpController), "Sorvalinte Help");
  EXPECT_EQ(log->count(wxLOG_Error, ""), 0);
}

TEST(HelpBookFolder, AMissingBookIsReportedOnlyWhenHelpIsAskedFor) {
  LogCapture log;
  TempFolder empty;
  HelpBook book(nullptr);
  // Opening from a folder without the book fails silently, so start-up is not disturbed; the error
  // is logged by showContents() below, which also returns false.
  book.open(empty.path().string());
  EXPECT_EQ(book.viewer(), nullptr);
  EXPECT_EQ(log.count(wxLOG_Error, ""), 0);
  EXPECT_FALSE(book.showContents(empty.path().string()));
  EXPECT_EQ(log.count(wxLOG_Error, "help.htb"), 1);
}

TEST_F(HelpMenu, AboutBoxNamesTheVersionAndTheSite) {
  open();
  runCommand(*frame, wxID_ABOUT);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].title, tr("A propos").utf8_string());
  // The null character turns off wxSplit's escape character, so a backslash in the text could not
  // hide a line break and change the count.
  const wxArrayString lines = wxSplit(wxString::FromUTF8(dialogs.asked()[0].message), '\n', '\0');
  // Must hold before the lines are read by index.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "Sorvalinte 2.0.8");
  EXPECT_EQ(lines[2], webSiteAddress());
  EXPECT_EQ(lines[6], tr("Sons de piano\t: TimGM6mb, Tim Brechbill (paquet Debian timgm6mb-soundfont)"));
}

TEST_F(HelpMenu, TheScoreWindowsEntriesCallTheMainWindowsHandlers) {
  open();
  ASSERT_TRUE(scoreWindow);
  tavuScore& score = *scoreWindow;
  // The event goes to the score window, yet the effects are looked for in the shared dialogs and
  // the main window's help viewer.
  runCommand(score, wxID_ABOUT);
  ASSERT_EQ(dialogs.asked().size(), 1u);
  EXPECT_EQ(dialogs.asked()[0].title, tr("A propos").utf8_string());
  runCommand(score, wxID_HELP);
  // No language was stored in this test, and the book that comes up is the English one.
  EXPECT_EQ(shownBookTitle(*frame->helpController), "Sorvalinte Help");
}
}  // namespace

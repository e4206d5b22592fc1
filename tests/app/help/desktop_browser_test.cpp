// The web pages in the desktop's browser, with a script of the test's own
// in place of xdg-open: a page the opener cannot show is said in a box, and
// what the opener printed goes to the log, neither to the box nor to the
// console.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/help/web_site.h"
#include "tests/app/console_capture.h"
#include "tests/app/main_window_fixture.h"
#include "ui/translate.h"

namespace {
// Shell words in it would run a command if the address met a shell.
constexpr const char* kSite = "http://127.0.0.1:9/a b;touch pwned'$(touch pwned)\"/";

// The PATH that the program searches for the opener, the test's folder
// alone or first, while it lives.
class OpenerFolder {
 public:
  explicit OpenerFolder(bool alone) : saved_(std::getenv("PATH")) {
    setenv("PATH", alone ? folder.path().c_str() : (folder.path().string() + ":" + saved_).c_str(), 1);
  }
  ~OpenerFolder() { setenv("PATH", saved_.c_str(), 1); }
  // An xdg-open that writes down its arguments and its blocked signals,
  // then runs `commands`.
  void fake(const std::string& commands) const {
    const std::string path = folder.file("xdg-open");
    std::ofstream(path) << "#!/bin/sh\n"
                        << "printf '%s\\n' \"$#\" \"$1\" > \"${0%/*}/asked\"\n"
                        << "while read -r key value; do\n"
                        << "  [ \"$key\" = SigBlk: ] && echo \"$value\" >> \"${0%/*}/asked\"\n"
                        << "done < /proc/$$/status\n"
                        << commands;
    chmod(path.c_str(), 0755);
  }
  // What the fake wrote down; empty until it did.
  std::string asked() const {
    std::stringstream text;
    text << std::ifstream(folder.file("asked")).rdbuf();
    return text.str();
  }

  TempFolder folder;

 private:
  std::string saved_;
};

// The signals that the program's threads keep blocked, blocked here too
// while it lives.
class TerminationBlocked {
 public:
  TerminationBlocked() {
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &termination, &saved_);
  }
  ~TerminationBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

class DesktopBrowser : public MainWindowTest {
 protected:
  void SetUp() override {
    overrideWebSiteAddress(kSite);
    open();
    // The opener's words are kept with the other reports of the log.
    wxLog::SetVerbose(true);
  }
  void TearDown() override {
    wxLog::SetVerbose(false);
    overrideWebSiteAddress(wxEmptyString);
  }
  void runCommand(int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame->ProcessWindowEvent(command);
  }
};

TEST_F(DesktopBrowser, APageTheOpenerCannotShowIsSaidInABoxAndItsWordsGoToTheLog) {
  // What xdg-open says when no browser is there.
  const std::string complaint =
      "echo '/usr/bin/xdg-open: 882: www-browser: not found' >&2\n"
      "echo '/usr/bin/xdg-open: 882: links2: not found' >&2\n"
      "echo \"xdg-open: no method available for opening '$1'\"\n"
      "exit 4\n";
  struct Case {
    const char* name;
    const char* opener;  // null: none on the PATH
    bool fails;
    std::vector<std::string> logged;
    std::vector<std::string> notLogged;
    std::function<void()> before = [] {};
  };
  const Case cases[] = {
      {"no browser", complaint.c_str(), true, {"links2: not found", "no method available for opening"}, {}},
      {"the page shown", "echo 'Opening in existing browser session.'\nexit 0\n", false, {}, {"Opening in existing"}},
      {"no opener", nullptr, true, {}, {}},
      {"an opener that says too much",
       "i=1; while [ $i -le 3000 ]; do printf 'chatter %04d\\n' $i; i=$((i+1)); done\necho 'last words' >&2\nexit 4\n",
       true,
       {"chatter 3000", "last words"},
       {"chatter 0001"}},
      {"the toolkit watching children of its own",
       complaint.c_str(),
       true,
       {"no method available for opening"},
       {},
       [] {
         EXPECT_EQ(wxExecute("true", wxEXEC_SYNC), 0);
         struct sigaction handling {};
         sigaction(SIGCHLD, nullptr, &handling);
         EXPECT_NE(handling.sa_handler, SIG_DFL) << "the toolkit reaps its children on SIGCHLD";
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    dialogs.clear();
    log.reset();  // the previous target back first
    log = std::make_unique<LogCapture>();
    OpenerFolder path(!row.opener);
    if (row.opener) path.fake(row.opener);
    row.before();
    ConsoleCapture console;  // its standard error
    {
      TerminationBlocked likeTheProgram;
      runCommand(ID_WEB_FAQ);
    }
    if (row.fails) {
      for (int waited = 0; waited < 5000 && dialogs.asked().empty(); waited += 50) settle(50);
    } else {
      for (int waited = 0; waited < 5000 && path.asked().empty(); waited += 50) settle(50);
      settle(1000);  // the opener's end seen
    }

    if (row.opener) {
      EXPECT_EQ(path.asked(), "1\n" + webPageAddress("support/faq.php").utf8_string() + "\n0000000000000000\n")
          << "one argument, the page's address, and no signal blocked";
    }
    if (row.fails) {
      ASSERT_EQ(dialogs.asked().size(), 1u);
      EXPECT_EQ(dialogs.asked()[0].message, (tr("Impossibilite d'ouvrir ") + kSite).utf8_string());
      EXPECT_EQ(dialogs.asked()[0].title, tr("Site Internet").utf8_string());
    } else {
      EXPECT_TRUE(dialogs.asked().empty());
    }
    for (const std::string& line : row.logged) EXPECT_EQ(log->count(wxLOG_Info, line), 1) << line;
    for (const std::string& line : row.notLogged) EXPECT_EQ(log->count(wxLOG_Info, line), 0) << line;
    const std::string printed = console.text();
    for (const char* word : {"not found", "last words"}) EXPECT_EQ(printed.find(word), std::string::npos) << printed;
  }
}
}  // namespace

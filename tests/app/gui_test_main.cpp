// The GUI tests run inside a started toolkit with the program's own
// application object, but without its main window: each test makes its own.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstring>

#include "app/startup/my_app.h"

// The toolkit's GTK, GLib and font libraries keep caches and type data for
// the life of the process and never free them: not leaks of ours. Nor is
// what JACK's metadata store keeps when it cannot open its files.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdb-5.3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libcairo.so\n";
}

namespace {
class TestApp : public MyApp {
 public:
  bool OnInit() override {
    registerImageHandlers();
    loadMusicFont();
    return true;
  }
};

// The program blocks the termination signals before it starts any thread,
// so that they reach the one that waits for them; a death test's child
// stands for it, and the toolkit starts threads before the test runs.
void blockTerminationSignalsInADeathTestsChild(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) != 0) continue;
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return;
  }
}
}  // namespace

int main(int argc, char** argv) {
  blockTerminationSignalsInADeathTestsChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // A toolkit assertion would open a dialog that no one answers.
  wxSetAssertHandler(
      [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& message) {
        ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion in " << func << ": " << cond << " " << message;
      });
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv)) return 1;
  if (!wxTheApp->CallOnInit()) return 1;
  // What a test does not capture itself goes to the console: the toolkit's
  // own target would hold the exit behind a message box.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  int result = 0;
  {
    // The tests run the toolkit's events in this loop, as the program's
    // main loop would.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    result = RUN_ALL_TESTS();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

#include "app/help/desktop_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {
constexpr const char* kOpener = "xdg-open";
constexpr int kPollMs = 250;
// Enough for the opener's complaint: the browser it started prints into
// the same file, maybe for hours.
constexpr long kLongestReport = 4096;

// The last whole lines of what the opener and its browser printed.
wxString lastWords(std::FILE* output) {
  std::fseek(output, 0, SEEK_END);
  const long size = std::ftell(output);
  const long from = size > kLongestReport ? size - kLongestReport : 0;
  std::fseek(output, from, SEEK_SET);
  std::string text(static_cast<size_t>(size - from), '\0');
  text.resize(std::fread(text.data(), 1, text.size(), output));
  if (from > 0) text.erase(0, text.find('\n') + 1);
  return wxString(text.data(), wxConvWhateverWorks, text.size());
}

// Looks for the opener's end, then goes.
class OpenerWatch : public wxTimer {
 public:
  OpenerWatch(pid_t pid, std::FILE* output, const wxString& address, std::function<void()> failed)
      : pid_(pid), output_(output), address_(address), failed_(std::move(failed)) {}
  ~OpenerWatch() override { std::fclose(output_); }

  void Notify() override {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == 0) return;
    Stop();
    if (ended == pid_ && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      wxLogVerbose("%s %s: exit status %d", kOpener, address_, WEXITSTATUS(status));
      for (const wxString& line : wxSplit(lastWords(output_), '\n', '\0'))
        if (!line.empty()) wxLogVerbose("%s: %s", kOpener, line);
      // Not from inside the timer: the box's own loop may delete this.
      wxTheApp->CallAfter(failed_);
    }
    wxTheApp->ScheduleForDestruction(this);
  }

 private:
  pid_t pid_;
  std::FILE* output_;
  wxString address_;
  std::function<void()> failed_;
};

// Zero or the error number. The opener and the browser it starts get none
// of the program's files, an unlinked file for what they print (a pipe
// nobody reads would block the browser, a closed one kill it), and the
// signals a new program has: the program's threads block the termination
// signals.
int spawnOpener(const std::string& address, std::FILE* output, pid_t& pid) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, fileno(output), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, fileno(output), STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // An argument, never a shell's word: the address cannot change the command.
  char* argv[] = {const_cast<char*>(kOpener), const_cast<char*>(address.c_str()), nullptr};
  const int error = posix_spawnp(&pid, kOpener, &files, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return error;
}
}  // namespace

void openOnDesktop(const wxString& address, std::function<void()> failed) {
  std::FILE* output = std::tmpfile();
  pid_t pid = -1;
  const int error = output ? spawnOpener(address.utf8_string(), output, pid) : errno;
  if (error != 0) {
    wxLogVerbose("%s %s: %s", kOpener, address, std::strerror(error));
    if (output) std::fclose(output);
    failed();
    return;
  }
  (new OpenerWatch(pid, output, address, std::move(failed)))->Start(kPollMs);
}

/*
 * Points standard error at a temporary file from construction until text() or the destructor puts
 * the saved descriptor back, so reading the text also ends the capture.
 */
#pragma once
// What the process writes to its standard error (GTK's criticals, pixman's
// reports) while it lives.

#include <unistd.h>

#include <cstdio>
#include <string>

class ConsoleCapture {
 public:
  ConsoleCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~ConsoleCapture() {
    restore();
    std::fclose(file_);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string text() {
    restore();
    std::rewind(file_);
    std::string written;
    for (int c; (c = std::fgetc(file_)) != EOF;) written += static_cast<char>(c);
    return written;
  }

 private:
  void restore() {
    // A first restore leaves saved_ at -1, so the destructor after text() does not close the
    // descriptor twice.
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

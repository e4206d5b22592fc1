/*
 * Installs JACK and ALSA message callbacks that all end in pass, which hands the text to one
 * atomically held sink.
 */
#include "platform/library_messages.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace platform {
namespace {
std::atomic<LibraryMessageSink> messageSink{nullptr};

void pass(const char* text) {
  // Loaded once, so the null test and the call use the same sink.
  if (LibraryMessageSink sink = messageSink.load()) sink(text ? text : "");
}

void fromAlsa(const char* file, int line, const char* function, int error, const char* format, ...) {
  // Longer text is cut to 511 characters and still terminated.
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  char message[768];
  std::snprintf(message, sizeof message, "ALSA %s:%d (%s) %s%s%s", file ? file : "", line, function ? function : "",
                text, error ? ": " : "", error ? snd_strerror(error) : "");
  pass(message);
}
}  // namespace

void routeLibraryMessages(LibraryMessageSink sink) {
  // Stored before the handlers are installed, so their first message finds it.
  messageSink = sink;
  jack_set_error_function(pass);
  jack_set_info_function(pass);
  snd_lib_error_set_handler(fromAlsa);
}

}  // namespace platform

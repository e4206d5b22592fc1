#pragma once
// The system libraries' own messages (the JACK client library's errors and
// notices, the ALSA library's errors) taken off the console: a start
// without a JACK server or a sound card would otherwise print dozens of
// lines of theirs, and the program says what matters in its own words.

#include <string>

namespace platform {

using LibraryMessageSink = void (*)(const std::string& text);

// From now on the libraries' messages go to `sink`, on whatever thread
// the library reports them. Call before the libraries are first used.
void routeLibraryMessages(LibraryMessageSink sink);

}  // namespace platform

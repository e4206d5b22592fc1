// The JACK and ALSA libraries' own complaints reach the program's sink, not
// the console, when asked for a server or a device that is not there; nor
// does a machine without a MIDI sequencer make the MIDI library print.

#include "platform/library_messages.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/midi/rtmidi_backend.h"

namespace {
std::vector<std::string> received;

void keep(const std::string& text) { received.push_back(text); }

TEST(LibraryMessages, GoToTheSinkInsteadOfTheConsole) {
  received.clear();
  platform::routeLibraryMessages(keep);
  testing::internal::CaptureStderr();
  jack_status_t status{};
  jack_client_t* client = jack_client_open("probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                           &status, "sorv-no-such-server");
  const size_t fromJack = received.size();
  snd_pcm_t* pcm = nullptr;
  const int opened = snd_pcm_open(&pcm, "sorv_no_such_device", SND_PCM_STREAM_PLAYBACK, 0);
  const std::string console = testing::internal::GetCapturedStderr();
  platform::routeLibraryMessages(nullptr);
  if (client) jack_client_close(client);
  if (opened == 0) snd_pcm_close(pcm);

  ASSERT_EQ(client, nullptr) << "no such server";
  ASSERT_LT(opened, 0) << "no such device";
  EXPECT_GT(fromJack, 0u) << "the JACK library said why";
  EXPECT_GT(received.size(), fromJack) << "the ALSA library said why";
  EXPECT_EQ(console, "");
}

TEST(LibraryMessages, TheMidiLibraryIsQuietWithoutASequencer) {
  platform::routeLibraryMessages(keep);
  testing::internal::CaptureStderr();
  platform::midi::RtMidiBackend backend;
  const std::string console = testing::internal::GetCapturedStderr();
  platform::routeLibraryMessages(nullptr);
  struct stat device {};
  EXPECT_EQ(backend.ok(), ::stat("/dev/snd/seq", &device) == 0);
  EXPECT_EQ(console, "");
}
}  // namespace

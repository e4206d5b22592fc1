// Why a sound or a MIDI port failed, as the user reads it: each reason the
// layers give is in the user's language, the reasons of every attempt with
// it, and the English words are not left among the French.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_output.h"
#include "engine/audio/synth_port.h"
#include "engine/audio/vst_slots.h"
#include "engine/midi/midi_out_ports.h"
#include "platform/midi/loopback_midi.h"
#include "platform/midi/midi_ports.h"
#include "platform/sound/device_roles.h"
#include "platform/sound/jack_audio_backend.h"
#include "platform/sound/offline_audio.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/log_capture.h"
#include "ui/languages.h"

namespace {
namespace sound = platform::sound;

// An offline backend with one low-latency device, or with none.
std::unique_ptr<sound::AudioBackend> offline(bool withStudio) {
  // The single device is number 0, so asking for 3 gives "3 among 1"; with no device at all the
  // count in the message is 0.
  auto audio = std::make_unique<sound::OfflineAudio>();
  if (withStudio) audio->addDevice(sound::DeviceRole::lowLatency, "Studio");
  return audio;
}

// The audio output opened through `backend`: low latency for a driver of
// 0 and above, else the default device.
std::function<void()> openAudio(std::function<std::unique_ptr<sound::AudioBackend>()> backend, int driver) {
  // The copies are needed because the lambda runs long after this function has returned. It takes
  // a function that makes a backend, not a backend, since installing one gives it away and each
  // case runs once per language.
  return [=] {
    sound::installAudioBackend(backend());
    EXPECT_FALSE(initAudio(0, driver, 0, false, noInputs(), 127, 127));
  };
}

// The server name holds the process number, so a JACK server running on the test machine is not
// found by accident. It is set in the constructor, before a test creates a JACK backend.
class AudioProblemWords : public testing::Test {
 protected:
  // No JACK server answers under this name.
  AudioProblemWords() { setenv("JACK_DEFAULT_SERVER", ("sorvalinte-none-" + std::to_string(getpid())).c_str(), 1); }
  ~AudioProblemWords() override {
    // The output is reset while its backend is still installed, and only then is the backend
    // removed. English is put back because the language outlives the test.
    resetAudioOutput();
    sound::installAudioBackend(nullptr);
    unsetenv("JACK_DEFAULT_SERVER");
    setLanguage(wxLANGUAGE_ENGLISH);
  }
};

// Each case makes one thing fail in French and then in English, and the single error it logs must
// hold the expected words. These are only parts of the message, so the text around them may vary.
TEST_F(AudioProblemWords, TheErrorNamesEachReasonInTheUsersLanguage) {
  const std::string missing = testing::TempDir() + "missing-" + std::to_string(getpid());
  struct Case {
    const char* what;
    std::function<void()> fail;  // logs one error
    const char* french;
    const char* english;
  };
  const Case cases[] = {
      {"no sound card and no JACK server",
       openAudio(
           [] {
             // Two backends are tried for one opening, and both must explain themselves in the
             // same error, joined by a semicolon. Driver -1 asks for the default device, reported
             // as device 0, and the offline side has none: "0 among 0".
             return std::make_unique<sound::DeviceRoles>(std::make_unique<sound::JackAudioBackend>(), offline(false));
           },
           -1),
       "pas de périphérique audio 0 parmi 0; aucun serveur JACK ne répond",
       "no audio device 0 among 0; no JACK server answers"},
      {"a JACK output without a server", openAudio([] { return std::make_unique<sound::JackAudioBackend>(); }, 0),
       "aucun serveur JACK ne répond", "no JACK server answers"},
      {"a low-latency device past the last", openAudio([] { return offline(true); }, 3),
       "pas de périphérique audio 3 parmi 1", "no audio device 3 among 1"},
      {"no sound system", openAudio([] { return nullptr; }, -1), "aucun système de son n'est disponible",
       "no sound system is available"},
      {"a plug-in file that is not there",
       [&] { EXPECT_FALSE(openVstInstrument(0, missing + ".so", 0, true, 127, 0)); },
       "le fichier ne peut pas être chargé comme bibliothèque de plug-in",
       "the file cannot be loaded as a plug-in library"},
      {"a MIDI output whose device is not there", [] { EXPECT_FALSE(openMidiOutPort(2, 99, 0)); },
       "l'appareil n'est pas branché", "the device is not connected"},
      {"a MIDI output unplugged while open",
       [] {
         auto midi = std::make_unique<platform::midi::LoopbackMidi>();
         // The reference is taken before the move, because the test still has to unplug the device
         // after the backend has been handed over. It is valid only until the backend is replaced.
         platform::midi::LoopbackMidi& loopback = *midi;
         loopback.addDevice(platform::midi::Direction::output, "Expander");
         platform::midi::installBackend(std::move(midi));
         ASSERT_TRUE(openMidiOutPort(0, 0, 0));
         // The device goes away after a successful open, so it is the sending that fails and not
         // the opening.
         loopback.unplug(platform::midi::Direction::output, 0);
         sendToOpenMidiOutDevices(0x403C90, "note");
         // The port is closed before its backend is removed, which leaves a clean start for the
         // second language.
         closeMidiOutPort(0);
         platform::midi::installBackend(nullptr);
       },
       "Une sortie MIDI n'a pas pu envoyer (l'appareil n'est pas branché)",
       "A MIDI output could not send (the device is not connected)"},
      {"a SoundFont that is not there", [&] { EXPECT_FALSE(loadSoundfont(missing + ".sf2")); },
       "le fichier ne peut pas être lu comme SoundFont", "the file cannot be read as a SoundFont"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const wxLanguage language : {wxLANGUAGE_FRENCH, wxLANGUAGE_ENGLISH}) {
      // The language is set before the failure, as the message is worded when it is logged.
      ASSERT_TRUE(setLanguage(language));
      // A new capture for each run keeps the count to this run's messages.
      LogCapture log;
      c.fail();
      // Exactly one error is allowed, so several failed attempts must share one message rather
      // than log one each.
      ASSERT_EQ(log.count(wxLOG_Error, ""), 1);
      std::string shown;
      for (const LogCapture::Record& record : log.records())
        if (record.level == wxLOG_Error) shown = record.text;
      const bool french = language == wxLANGUAGE_FRENCH;
      EXPECT_NE(shown.find(french ? c.french : c.english), std::string::npos) << shown;
      if (french) {
        // Only the French run has this check: an untranslated reason would appear in its English
        // wording inside the French message.
        EXPECT_EQ(shown.find(c.english), std::string::npos) << shown;
      }
    }
  }
}

}  // namespace

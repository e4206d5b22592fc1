/*
 * Loads VST plug-ins and places them in the audio mixers, instruments as sources behind a volume
 * and pan stage, effects as DSPs. The mixers own them; the slots and the two effect pointers only
 * refer to them, so a slot is emptied before its source is removed. sendToVstInstrument runs the
 * port's processors, then queues the message under slotsMutex. Opening only records the start
 * delay, which waitForVstInstruments sleeps through once for all instruments.
 */
#include "engine/audio/vst_slots.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "engine/audio/audio_output.h"
#include "engine/audio/plugin_settings_file.h"
#include "engine/audio/plugin_trust.h"
#include "engine/audio/synth_port.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/output_ports.h"
#include "engine/midi/port_numbers.h"
#include "engine/midi/processors.h"
#include "engine/problem_text.h"
#include "platform/clock/clock.h"
#include "platform/midi/midi_ports.h"
#include "platform/plugins/plugin.h"
#include "platform/plugins/plugin_audio.h"
#include "platform/sound/level_source.h"
#include "platform/sound/mixer.h"

namespace sound = platform::sound;
using platform::plugins::Plugin;

namespace {
// The most frames the mixer asks of a source or an effect at once.
constexpr int kPluginBlockFrames = sound::Mixer::kMaxBlockFrames;

struct InstrumentSlot {
  Plugin* plugin = nullptr;             // held by the output mixer, through `level`
  sound::LevelSource* level = nullptr;  // the stream's volume and pan
  sound::MixerHandle handle = 0;
  // Kept apart from the stage's current volume, because controller 7 scales from it each time.
  float volume = 1;  // the port's volume, out of 1
  // When false, controllers 7 and 10 move `level` and do not reach the plug-in.
  bool passPanVolume = true;
};

// Senders on any thread reach the instruments while the engine lock opens
// and frees them: this leaf mutex keeps each slot whole. The render thread
// never takes it.
std::mutex slotsMutex;
std::array<InstrumentSlot, kVstInstruments> instruments;  // under slotsMutex
// Lets a sender turn away from a closed slot without taking the mutex.
std::array<std::atomic<bool>, kVstInstruments> instrumentOpen{};
Plugin* inputVstEffect = nullptr;   // held by the inputs' mixer
Plugin* outputVstEffect = nullptr;  // held by the output mixer
int pendingStartDelayMs = 0;        // inside the engine lock

std::unique_ptr<Plugin> loadPlugin(const std::string& file, platform::Problem& error) {
  return Plugin::load(file, audioOutput().audioSampleRate, kPluginBlockFrames, error);
}

platform::Problem mixerFull() { return platform::problem("the mixer has no room for another plug-in"); }

// The effect handle, null when it cannot open.
Plugin* openVstEffect(const std::string& file, const std::string& settings, sound::Mixer& target) {
  platform::Problem error;
  auto plugin = loadPlugin(file, error);
  // Taken before ownership moves to the mixer, and returned only when the mixer accepted the
  // plug-in.
  Plugin* effect = plugin.get();
  if (plugin && !target.addDsp(std::make_unique<platform::plugins::PluginDsp>(std::move(plugin)), 0))
    error = mixerFull();
  if (!error.empty()) {
    wxLogError(wxGetTranslation("Le VSTe %s ne peut etre ouvert (err=%s)"), file, problemText(error));
    return nullptr;
  }
  // Settings that fail to load do not close the effect: it stays open and only the log tells.
  if (settings.empty())
    wxLogVerbose(wxGetTranslation("VSTe %s ouvert"), file);
  else if (loadVstSettingsFile(settings, effect))
    wxLogVerbose(wxGetTranslation("VSTe %s ouvert avec le reglage %s"), file, settings);
  else
    wxLogVerbose(wxGetTranslation("VSTe %s ouvert SANS le reglage %s"), file, settings);
  return effect;
}
}  // namespace

bool openVstInstrument(VstSlot slot, const std::string& file, int latencyMs, bool passPanVolume, int volume,
                       int startDelayMs) {
  if (slot < 0 || slot >= kVstInstruments) return false;
  // Opening a slot again replaces its instrument; the old one goes even if the new one then fails
  // to load.
  freeVstInstrument(slot);
  platform::Problem error;
  auto plugin = loadPlugin(file, error);
  if (!plugin) {
    wxLogError(wxGetTranslation("VSTi Plugin %s : Bass Stream ne peut etre creee (err %s)\n"), file,
               problemText(error));
    return false;
  }
  // Ownership passes from here to the source, then to the level stage, then to the mixer, so each
  // raw pointer is taken before its move.
  Plugin* made = plugin.get();
  const float portVolume = static_cast<float>(volume) / 127.0f;
  auto level = std::make_unique<sound::LevelSource>(
      std::make_unique<platform::plugins::PluginSource>(std::move(plugin)), 1.0f, 1.0f);
  level->setVolume(portVolume);
  sound::LevelSource* levelMade = level.get();
  sound::Mixer* mixer = audioOutput().outputMixer.get();
  sound::MixerHandle handle = mixer ? mixer->addSource(std::move(level)) : 0;
  if (!handle) {
    // Without an output its own failure was told.
    if (mixer)
      wxLogError(wxGetTranslation("VSTi %s (#%d) ne peut pas etre mixe (err %s)"), file, slot,
                 problemText(mixerFull()));
    return false;
  }
  // The longest delay counts, not the sum: instruments asking for 500 and 2000 ms cost one wait of
  // 2000.
  pendingStartDelayMs = std::max(pendingStartDelayMs, startDelayMs);
  {
    std::lock_guard lock(slotsMutex);
    instruments[slot] = {made, levelMade, handle, portVolume, passPanVolume};
  }
  // Raised only after the slot is filled, so a sender that sees it does not find a half-made slot.
  instrumentOpen[slot] = true;
  wxLogVerbose(wxGetTranslation("VSTi %s sur port=%d ouvert. Latence reglee a %d ms."), file, slot, latencyMs);
  equalizePortLatency(kFirstVstPort + slot, latencyMs);
  return true;
}

void waitForVstInstruments() {
  if (pendingStartDelayMs > 0) platform::sleepMs(static_cast<platform::TimeMs>(pendingStartDelayMs));
  // Cleared so that another call does not wait again.
  pendingStartDelayMs = 0;
}

void freeVstInstrument(VstSlot slot) {
  if (slot < 0 || slot >= kVstInstruments) return;
  // The flag falls first and turns new senders away. One that had already passed it either
  // finishes under the mutex or finds a null plug-in, and the source is removed only after that.
  instrumentOpen[slot] = false;
  sound::MixerHandle handle;
  {
    std::lock_guard lock(slotsMutex);
    handle = instruments[slot].handle;
    instruments[slot] = {};
  }
  if (sound::Mixer* mixer = audioOutput().outputMixer.get(); mixer && handle) mixer->removeSource(handle);
}

bool openInputVstEffect(const std::string& file, const std::string& settings) {
  sound::Mixer* inputs = audioOutput().inputMixer;
  // Having no input mixer is not a failure: there is nothing to put the effect on.
  if (!inputs) return true;
  inputVstEffect = openVstEffect(file, settings, *inputs);
  return inputVstEffect != nullptr;
}

bool openOutputVstEffect(const std::string& file, const std::string& settings) {
  sound::Mixer* output = audioOutput().outputMixer.get();
  outputVstEffect = output ? openVstEffect(file, settings, *output) : nullptr;
  if (!output) wxLogError(wxGetTranslation("Le VSTe %s ne peut etre ouvert (err=%s)"), file, "no output");
  return outputVstEffect != nullptr;
}

void closeVstPlugins() {
  for (VstSlot slot = 0; slot < kVstInstruments; ++slot) freeVstInstrument(slot);
  // Only the pointers are dropped; nothing here removes the effects from the mixers that hold
  // them.
  inputVstEffect = outputVstEffect = nullptr;
  pendingStartDelayMs = 0;
}

bool vstInstrumentOpen(VstSlot slot) {
  // The range is tested first, since the slot indexes the array.
  return slot >= 0 && slot < kVstInstruments && instrumentOpen[slot].load(std::memory_order_acquire);
}

MidiMsg sendToVstInstrument(MidiMsg msg, VstSlot slot) {
  if (!vstInstrumentOpen(slot)) return 0;
  MidiMsg out = processedForPort(msg, kFirstVstPort + slot);
  if (!out) return 0;
  std::lock_guard lock(slotsMutex);
  InstrumentSlot& instrument = instruments[slot];
  if (!instrument.plugin) return 0;
  if (isControlChangeMsg(out) && !instrument.passPanVolume) {
    const int number = controllerNumber(out), value = controllerValue(out);
    if (number == 7) {
      // With a port volume of 1, controller value 64 gives 0.5 and 127 gives about 0.99. The
      // message is returned as sent although the plug-in does not get it.
      instrument.level->setVolume(instrument.volume * static_cast<float>(value) / 128.0f);
      return out;
    }
    if (number == 10) {
      // Maps 0 to -1, 64 to the centre 0, and 127 to about 0.98.
      instrument.level->setPan(static_cast<float>(value) / 64.0f - 1.0f);
      return out;
    }
  }
  // A note played from an input keeps its place in the period it came in.
  instrument.plugin->queueMidi(out, platform::midi::answeredArrival());
  return out;
}

Plugin* vstHandleOfSlot(VstSlot slot) {
  // The effects have their own slot numbers, answered before the range test that covers
  // instruments alone.
  if (slot == kInputVstEffectSlot) return inputVstEffect;
  if (slot == kOutputVstEffectSlot) return outputVstEffect;
  if (slot < 0 || slot >= kVstInstruments) return nullptr;
  std::lock_guard lock(slotsMutex);
  // The lock ends here, so the caller must make sure the slot is not freed while it uses the
  // plug-in.
  return instruments[slot].plugin;
}

void reportFailedVstPlugins() {
  for (VstSlot slot = 0; slot <= kOutputVstEffectSlot; ++slot) {
    Plugin* plugin = vstHandleOfSlot(slot);
    // An empty slot yields an empty problem and is passed over like a plug-in with nothing to
    // report.
    const platform::Problem failure = plugin ? plugin->takeFailure() : platform::Problem();
    if (failure.empty()) continue;
    if (plugin->hung()) {
      // Not opened again by a restart, and kept closed by the next start.
      disallowPlugin(plugin->path());
      wxLogError(
          wxGetTranslation("Le plug-in %s ne repond plus : il est ferme et reste ferme jusqu'a ce que vous "
                           "l'ouvriez de nouveau depuis sa page ou que vous acceptiez de l'ouvrir au demarrage."),
          wxString::FromUTF8(plugin->path()));
    } else {
      wxLogError(
          wxGetTranslation("The plug-in %s stopped after an error (%s). It stays silent until the hardware restarts."),
          wxString::FromUTF8(plugin->info().name), problemText(failure));
    }
  }
}

void settleVstPlugins() {
  for (VstSlot slot = 0; slot <= kOutputVstEffectSlot; ++slot)
    if (Plugin* plugin = vstHandleOfSlot(slot)) plugin->settle();
  // Comes after the whole loop, so a failure met while settling is told in this same call.
  reportFailedVstPlugins();
}

bool embedVstEditor(unsigned long parent, VstSlot slot, int& width, int& height, std::string& name) {
  Plugin* plugin = vstHandleOfSlot(slot);
  if (!plugin) return false;
  if (!plugin->info().hasEditor) {
    wxLogVerbose(wxGetTranslation("le VST %d ,'a pas d'interface utilsateur"), slot);
    return false;
  }
  // The order matters: the editor is opened in the parent window before its size is asked, and a
  // parent of 0 stops both.
  if (parent == 0 || !plugin->openEditor(parent) || !plugin->editorSize(width, height)) {
    wxLogError(wxGetTranslation("Erreur ouverture interface utilisateur VST %d (err%d)"), slot, -1);
    return false;
  }
  name = plugin->info().name;
  return true;
}

void closeVstEditor(VstSlot slot) {
  if (Plugin* plugin = vstHandleOfSlot(slot)) plugin->closeEditor();
}

bool loadVstSettingsFromEditor(const std::string& file, VstSlot slot) {
  // An empty slot gives a null plug-in, which the callee refuses with a message.
  return loadVstSettingsFile(file, vstHandleOfSlot(slot));
}

bool saveVstSettingsFromEditor(const std::string& file, VstSlot slot) {
  return saveVstSettingsFile(file, vstHandleOfSlot(slot));
}

bool loadPortPresetFile(const std::string& file, int port) {
  // The port number decides what kind of file is expected: system exclusive data for a MIDI
  // device, a font for the synthesiser, plug-in settings for the rest. A port outside these ranges
  // returns false without a message.
  if (port >= 0 && port < kMidiOutDevices) return sendSysexFile(file, port);
  // The port's synthesiser takes the new font at once.
  if (port == kSynthPort) return loadSoundfont(file);
  if (port == kAudioInstrumentPort) return loadVstSettingsFile(file, inputVstEffect);
  if (port >= kFirstVstPort && port < kFirstVstPort + kVstInstruments)
    return loadVstSettingsFile(file, vstHandleOfSlot(port - kFirstVstPort));
  return false;
}

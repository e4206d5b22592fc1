/*
 * Brings up the audio and MIDI devices of the current hardware document in one pass, with the
 * engine lock held. initHardware keeps a failure counter and a plug-in skip list on its stack and
 * hands them to the helpers; a helper counts a device that did not open and goes on, so the
 * counter alone decides the result. Output ports that are switched off are passed over without
 * counting. The audio output comes before the plug-ins, and an output port gets its tuning and
 * channels only once it is open. hardwareReady is false while the pass runs and true at its end,
 * whatever failed.
 */
#include "engine/hardware_startup.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_recorder.h"
#include "engine/audio/output_effects.h"
#include "engine/audio/plugin_trust.h"
#include "engine/audio/synth_port.h"
#include "engine/audio/vst_slots.h"
#include "engine/clock_thread.h"
#include "engine/default_banks.h"
#include "engine/engine_locks.h"
#include "engine/interpreter/tuning_application.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/output_ports.h"
#include "engine/midi/processors.h"
#include "engine/neighbours.h"
#include "engine/solution.h"
#include "platform/jack/kept_connections.h"

namespace {
// MIDI-in device numbers the start-up keeps track of; a document naming one
// past them names no device of this machine.
constexpr int kMidiInDevicesTracked = 64;
constexpr int kJoysticks = 2;
constexpr int kAxesPerJoystick = 6;

// Dereferences without a check: a solution with a hardware document must be loaded before anything
// here runs.
TavuMateriel& hardware() { return *currentSolution->hardware; }

class Failures {
 public:
  void count(bool ok) { failed_ += ok ? 0 : 1; }
  int total() const { return failed_; }

 private:
  int failed_ = 0;
};

// Good for one start: initHardware reads and clears it in the same step.
bool skipVstPlugins = false;  // GUI thread

// The plug-ins a start leaves closed, when it skips them.
class SkippedPlugins {
 public:
  explicit SkippedPlugins(bool skipping) : skipping_(skipping) {}
  // Whether the slot of `file` stays closed: after an unclean run, named
  // here; a file the user has not allowed, kept for the question.
  bool skip(const std::string& file) {
    // Only an unclean run fills the list, so report() stays silent about files that are merely not
    // allowed yet.
    if (skipping_) files_.push_back(file);
    // While skipping, the short circuit means mayOpenPlugin is not consulted at all.
    return skipping_ || !mayOpenPlugin(file);
  }
  void report() const {
    if (files_.empty()) return;
    wxString names;
    for (const std::string& file : files_) names << (names.empty() ? "" : ", ") << wxString::FromUTF8(file);
    wxLogWarning(wxGetTranslation("La derniere session ne s'est pas terminee normalement. Au cas ou un plug-in en "
                                  "serait la cause, ces plug-ins n'ont pas ete ouverts : %s. %s > %s les ouvre de "
                                  "nouveau, de meme que le prochain demarrage."),
                 names, wxGetTranslation("Outils"), wxGetTranslation("Initialisation materiel"));
  }

 private:
  bool skipping_;
  std::vector<std::string> files_;
};

void openAudio(Failures& failures) {
  TavuMateriel& hw = hardware();
  int driver = hw.bassasio, delay = hw.bassmididelay;
  // The document leaves the choice open: driver -1 and a delay of 45 stand unless the shell offers
  // a reader, which may replace both.
  if (hw.bassasio == kAnyFreeDevice) {
    driver = -1;
    delay = 45;
    if (auto read = neighbours().shell.readAudioDriverSettings) read(driver, delay);
  }
  // Kept apart from bassasio, so the document still holds the user's choice and not what it
  // resolved to.
  hw.asioDriverInUse = driver;
  const AudioInputRows rows{hw.chanasio, hw.pitch, hw.chanplay, hw.chanpitch0};
  const bool opened = initAudio(delay, driver, hw.canalasio, hw.porton[kAudioInstrumentPort] != 0, rows,
                                hw.vol[kAudioInstrumentPort], hw.audioVol);
  audioOutput().forDefaultDevice = opened && hw.bassasio == kAnyFreeDevice;
  failures.count(opened);
  setRecordFileName(hw.fileout);
  // An effect that is off is removed explicitly, because a restart may find it still applied from
  // the start before.
  if (hw.reverb)
    failures.count(applyReverb(hw.reverb_InGain, hw.reverb_ReverbMix, hw.reverb_ReverbTime, hw.reverb_HighFreqRTRatio));
  else
    removeReverb();
  if (hw.chorus)
    failures.count(applyChorus(hw.chorus_WetDryMix, hw.chorus_Depth, hw.chorus_Feedback, hw.chorus_Frequency,
                               hw.chorus_Waveform, hw.chorus_Delay, hw.chorus_Phase));
  else
    removeChorus();
}

// The editor window of `slot` learns whether its plug-in opened.
void tellEditor(int slot, bool opened) {
  // Either window service may be absent. The editor is opened first and then told its state; a
  // plug-in that stayed closed only gets the state.
  const WindowServices& windows = neighbours().windows;
  if (opened && windows.openEditor) windows.openEditor(slot);
  if (windows.setEditorOpen) windows.setEditorOpen(slot, opened);
}

void openEffect(const std::string& file, const std::string& settings, VstSlot slot,
                bool (*open)(const std::string&, const std::string&), Failures& failures, SkippedPlugins& skipped) {
  // An empty name or a skipped plug-in is no failure, yet the editor still has to hear that the
  // slot is closed.
  bool opened = false;
  if (!file.empty() && !skipped.skip(file)) {
    opened = open(file, settings);
    failures.count(opened);
  }
  tellEditor(slot, opened);
}

// Gives each input port its device, in port order. A port that takes any free device gets the
// lowest one not yet taken: if port 0 takes any, port 1 names device 1 and port 2 takes any, they
// get 0, 1 and 2.
void openMidiInPorts(Failures& failures) {
  TavuMateriel& hw = hardware();
  std::string name;
  const int devices = getMidiInDeviceName(0, name);
  std::array<bool, kMidiInDevicesTracked> taken{};
  int cursor = 0;
  for (int port = 0; port < kMidiInDevices; ++port) {
    // Reset first, so that a port skipped or failed below does not keep the device of an earlier
    // start.
    hw.midiInOpened[port] = -1;
    const int wanted = hw.midiInDevice[port];
    const InputMask& mask = hw.inputMasks[port];
    int device = -1;
    if (wanted == kAnyFreeDevice) {
      while (cursor < std::min(devices, kMidiInDevicesTracked) && taken[cursor]) ++cursor;
      // Running out of free devices is not a failure; the port just stays closed.
      if (cursor >= std::min(devices, kMidiInDevicesTracked)) continue;
      device = cursor;
    } else if (wanted >= kMidiInDevicesTracked) {
      // Unlike a port with no device, a number past the tracked range counts as a failure. Leaving
      // here also keeps it from indexing past the end of taken.
      failures.count(false);
      continue;
    } else if (wanted >= 0) {
      device = wanted;
    } else {
      continue;
    }
    // Marked before the opening is tried, so a device that fails is not handed to a later port
    // that takes any.
    taken[device] = true;
    const bool opened = openMidiInPort(port, device, mask.mask, mask.maskthru != 0, mask.maskvalue);
    if (opened) hw.midiInOpened[port] = device;
    failures.count(opened);
  }
}

void openMidiOutPorts(Failures& failures) {
  const TavuMateriel& hw = hardware();
  for (int port = 0; port < kMidiOutDevices; ++port) {
    if (hw.midiOutDevice[port] < 0 || !hw.porton[port]) continue;
    const bool opened = openMidiOutPort(port, hw.midiOutDevice[port], hw.delayport[port]);
    failures.count(opened);
    if (!opened) continue;
    // Local Off and General MIDI On go out before the channel set-up: General MIDI On puts a
    // device back to its defaults, which would undo tuning sent earlier.
    if (hw.localoff[port]) sendLocalOff(port);
    if (hw.generalmidi[port]) sendGeneralMidiOn(port);
    initOutputChannels(port);
  }
}

void openVstInstruments(Failures& failures, SkippedPlugins& skipped) {
  const TavuMateriel& hw = hardware();
  for (VstSlot slot = 0; slot < kVstInstruments; ++slot) {
    const int port = kFirstVstPort + slot;
    bool opened = false;
    // The skip test comes last because it records the name: a plug-in whose port is off would not
    // have opened anyway and must not appear in the warning.
    if (!hw.vsti[slot].empty() && hw.porton[port] && !skipped.skip(hw.vsti[slot])) {
      opened = openVstInstrument(slot, hw.vsti[slot], hw.delayport[port], hw.panvolumevsti[slot] != 0, hw.vol[port],
                                 hw.vstdelayon[slot]);
      failures.count(opened);
      if (opened) initOutputChannels(port);
    }
    tellEditor(slot, opened);
  }
  // Each plug-in settles in its own time: waited for together, not in turn.
  waitForVstInstruments();
}

void openSynthesiser(Failures& failures) {
  const TavuMateriel& hw = hardware();
  if (!hw.porton[kSynthPort]) return;
  // A document that names no font gets the default bank, picked by its hqsf2 setting.
  const std::string font = hw.bassmidisf2.empty() ? defaultBankFor(hw.hqsf2 != 0) : hw.bassmidisf2;
  // Without harmonics the level is 0 for this start only: the document keeps
  // its own for the next save.
  const int harmonics = hw.hqsf2 ? hw.bassvolsustain : 0;
  const bool opened = openSynthPort(font, hw.delayport[kSynthPort], harmonics, hw.bassddbsustain, hw.vol[kSynthPort]);
  failures.count(opened);
  if (opened) initOutputChannels(kSynthPort);
}

// joyType is one flat array with six entries per joystick, so axis 2 of joystick 1 is entry 8. An
// entry of -1 means the axis is not assigned.
bool axisSet(const TavuMateriel& hw, int joystick, int axis) {
  return hw.joyType[kAxesPerJoystick * joystick + axis] != -1;
}

void openJoysticks(Failures& failures) {
  const TavuMateriel& hw = hardware();
  const WindowServices& windows = neighbours().windows;
  if (windows.clearJoysticks) windows.clearJoysticks();
  const int connected = windows.connectedJoysticks ? windows.connectedJoysticks() : 0;
  // Joysticks beyond the second are ignored, since joyType is only read for two.
  for (int j = 0; j < std::min(connected, kJoysticks); ++j) {
    bool anyAxis = false;
    for (int axis = 0; axis < kAxesPerJoystick; ++axis) anyAxis |= axisSet(hw, j, axis);
    // A joystick with no assigned axis is left alone without counting, unless joystickDll is set.
    if (!anyAxis && hw.joystickDll.empty()) continue;
    if (windows.openJoystick && windows.openJoystick(j)) {
      if (windows.reloadControlSurfaceLocked) windows.reloadControlSurfaceLocked();
      continue;
    }
    // Only X and Y on the first joystick: the mouse pad plays them instead.
    bool onlyMouseAxes = true;
    for (int axis = 2; axis < kAxesPerJoystick; ++axis) onlyMouseAxes &= !axisSet(hw, j, axis);
    // A joystick that did not open is passed over silently when joystickDll is set or the mouse
    // pad can stand in; otherwise it is logged and counted.
    if (!hw.joystickDll.empty() || (j == 0 && onlyMouseAxes)) continue;
    wxLogError(wxGetTranslation("Erreur ouverture joystick %d"), j);
    failures.count(false);
  }
}
}  // namespace

// Call it only after the port has opened, as the helpers above do. The fine tuning takes both the
// user's global value and the port's own, and all 16 channels are set, disabled ones included, so
// nothing remains from an earlier document.
void initOutputChannels(int port) {
  const TavuMateriel& hw = hardware();
  applyTuning(&hw.portTunings[port], port);
  sendFineTuning(port, currentSolution->user->finetune, hw.finetune[port]);
  for (int channel = 0; channel < 16; ++channel) setPortChannelEnabled(channel, port, hw.chanport[port][channel] != 0);
}

namespace {
// Not cleared by a start, unlike skipVstPlugins, so the message comes back at each one.
bool midiSystemMissing = false;
}  // namespace

void setMidiSystemMissing(bool missing) { midiSystemMissing = missing; }

void skipVstPluginsAtNextStart() { skipVstPlugins = true; }

bool initHardware() {
  wxLogVerbose(wxGetTranslation("Materiel : debut d'initialisation"));
  hardwareReady = false;
  resetProcessorState();
  Failures failures;
  // The exchange clears the request as it reads it, so the next start opens the plug-ins again
  // even if this one fails.
  SkippedPlugins skipped(std::exchange(skipVstPlugins, false));
  TavuMateriel& hw = hardware();
  // The JACK ports it closes and opens again keep what they were connected
  // to.
  const platform::jack::HardwareRestart restart;
  initMidiEngine();
  // Only logged: it adds nothing to the failure count by itself.
  if (midiSystemMissing)
    wxLogError("%s", wxGetTranslation("Aucun systeme MIDI : ni le sequenceur ALSA ni un serveur JACK ne repond, aucun "
                                      "port MIDI n'est disponible"));
  openAudio(failures);
  openEffect(hw.vstein, hw.vsteinfxp, kInputVstEffectSlot, openInputVstEffect, failures, skipped);
  openEffect(hw.vsteout, hw.vsteoutfxp, kOutputVstEffectSlot, openOutputVstEffect, failures, skipped);
  openMidiInPorts(failures);
  setGeneralMidiMode(hw.setgeneralmidi != 0);
  setDoubleNoteOff(hw.doublenoteoff != 0);
  setLegatoDelay(hw.delaylegato);
  setMasterVolumeSysex(hw.mastervolumesysex != 0, hw.masterautoadjust != 0);
  openMidiOutPorts(failures);
  openVstInstruments(failures, skipped);
  // Placed after the effects and the instruments, the two sources of skipped names, so that one
  // warning lists them all.
  skipped.report();
  openSynthesiser(failures);
  // No curve is selected on any channel after a start; -1 stands for none.
  for (int channel = 0; channel < 16; ++channel) equaliserCurveIndex[channel] = compressorCurveIndex[channel] = -1;
  // Value-initialised to zeros, so each output port starts unmuted.
  std::array<int, kOutputPorts> unmuted{};
  setPortMuteFlags(unmuted);
  // The clock thread may not exist yet when this runs.
  if (clockThread) clockThread->setClockPeriod(hw.clockresolution);
  openJoysticks(failures);
  if (auto rebuild = neighbours().shell.rebuildProgrammeTree) rebuild();
  wxLogVerbose(wxGetTranslation("Accordage global a %d%% de demi-ton "), currentSolution->user->finetune);
  wxLogVerbose(wxGetTranslation("Materiel : fin d'initialisation"));
  hardwareReady = true;
  return failures.total() == 0;
}

// Takes the lock that initHardware relies on but does not take itself. The result is held in a
// local so that the lock is released before returning.
bool restartHardware() {
  lockEngine();
  bool ready = initHardware();
  unlockEngine(true, true);
  return ready;
}

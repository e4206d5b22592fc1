/*
 * Turns the records of a tuning into engine state, Midi messages and GUI messages. applyTuning
 * drives the whole: picture, playback, controller reset, master volume, each channel programme
 * through applyProgramme, and last the tempo. Work that belongs to the GUI is only announced with
 * pushGuiMessage, while the data it needs waits in picture and pendingScoreFile, both guarded by
 * logMutex. Most fields have a value meaning "leave as is", often -1, so a tuning changes just
 * what it names.
 */
#include "engine/interpreter/tuning_application.h"

#include <cstdlib>
#include <mutex>

#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/interpreter/velocity_curves.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/output_ports.h"
#include "engine/numeric_helpers.h"
#include "engine/solution.h"

namespace {
KeyboardPicture picture;
std::string pendingScoreFile;

void showKeyboardPicture(const Tuning& tuning) {
  if (tuning.keyboardBitmap.empty() && tuning.keyboardText.empty()) return;
  {
    std::lock_guard lock(logMutex);
    // A tuning with a text but no bitmap keeps the path shown so far, whereas text and position
    // are replaced each time.
    if (!tuning.keyboardBitmap.empty()) picture.path = tuning.keyboardBitmap;
    picture.text = tuning.keyboardText;
    picture.x = tuning.keyboardX;
    picture.y = tuning.keyboardY;
  }
  // Posted after the fields are written, so that whoever handles the message finds the new
  // picture.
  pushGuiMessage(0, GUI_KEYBOARD_PICTURE, -1, -1);
}

void startPlayback(const Tuning& tuning) {
  if (tuning.playbackFile.empty()) return;
  const EngineSteps& steps = engineSteps();
  // The players count in quarter notes; a beat may be a dotted quarter.
  int beat = currentTempoRecord.beatLength > 0 ? currentTempoRecord.beatLength : 24;
  // Converts the beat to a quarter note, which is 24 ticks. A dotted quarter of 36 ticks lasting
  // 500 ms gives 500 * 24 / 36 = 333 ms. The value -1 stands for a tuning that does not ask for
  // the engine's tempo.
  int tempo = tuning.playbackUseTempo ? tempoMsPerBeat.load() * 24 / beat : -1;
  switch (tuning.playbackType) {
    case 1:
      // The playback steps are optional hooks: when one is not set, its case does nothing.
      if (steps.playMidiFileThroughSynth)
        steps.playMidiFileThroughSynth(tuning.playbackFile, tuning.playbackVolume, tuning.playbackForwardMidi, tempo,
                                       currentSolution ? currentSolution->user->transpose.load() : 0);
      break;
    case 2:
      if (steps.playModuleFile) steps.playModuleFile(tuning.playbackFile, tuning.playbackVolume, tempo);
      break;
    case 3:
      if (steps.playAudioFile) steps.playAudioFile(tuning.playbackFile, tuning.playbackVolume);
      break;
    case 4: {
      // The score loaded already: its load would reset the engine, which
      // enters the default items again, whose tuning may ask for it again.
      if (currentSolution && currentSolution->filescore == tuning.playbackFile) break;
      // Opening a document touches windows: the main window does it.
      std::lock_guard lock(logMutex);
      pendingScoreFile = tuning.playbackFile;
    }
      // Reached only when a new file was stored, since the break inside the block leaves the whole
      // switch. The block also ends the lock before the message is posted.
      pushGuiMessage(0, GUI_LOAD_SCORE, -1, -1);
      break;
    default:
      break;
  }
}

void applyTempo(const TempoRecord& tempo) {
  const TavuMateriel* hardware = currentSolution ? currentSolution->hardware.get() : nullptr;
  // An incoming clock and a tempo given by the player both take precedence over the tuning, in
  // which case even currentTempoRecord stays as it was.
  if ((hardware && hardware->clockin) || tempo.actif != 1 || playerTempoSet) return;
  currentTempoRecord = tempo;
  // A record without a range (min and max unset) must not move the tempo,
  // nor one so slow that its middle rounds to 0 beats a minute.
  if (tempo.min > 0 && tempo.max > 0) {
    int current = tempoMsPerBeat;
    // The bounds are beat lengths in ms, and the middle is taken in beats a minute. With min 400
    // and max 600 this is (100 + 150) / 2 = 125, hence a beat of 480 ms. A current tempo already
    // within the bounds is kept.
    int beatsPerMinute = (60000 / tempo.max + 60000 / tempo.min) / 2;
    if ((current < tempo.min || current > tempo.max) && beatsPerMinute > 0)
      tempoMsPerBeat = std::abs(60000 / beatsPerMinute);
  }
  currentMeterSimple = tempo.simpleMeter;
}
}  // namespace

KeyboardPicture keyboardPicture() {
  std::lock_guard lock(logMutex);
  return picture;
}

void resetKeyboardPicture(const std::string& path) {
  std::lock_guard lock(logMutex);
  picture = KeyboardPicture{path, {}, 0, 0};
}

std::string takePendingScoreFile() {
  std::lock_guard lock(logMutex);
  return pendingScoreFile;
}

void applyTuning(const Tuning* tuning, int port) {
  if (!tuning) return;
  showKeyboardPicture(*tuning);
  startPlayback(*tuning);
  // The reset has to come before the programmes, or it would undo the controller values they send.
  if (tuning->resetallcontroller) resetAllControllers();
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (tuning->volumetrack != -1 && user) {
    // The user document keeps the value as given; only the copy in the Midi message is clamped to
    // 0-127.
    user->maitre = tuning->volumetrack;
    pushGuiMessage(makeMidiMsg(0xB0, 7, clampInt(tuning->volumetrack, 0, 127)), GUI_MASTER_VOLUME, -1, -1);
  }
  for (const ProgrammeRecord* programme : tuning->listechantuning.programme) applyProgramme(*programme, port);
  applyTempo(tuning->tempo);
}

void applyProgramme(const ProgrammeRecord& p, int port) {
  // The channel indexes the curve arrays and trackVolume and is merged into status bytes, so it
  // must lie in 0-15 before anything else is done.
  int channel = clampInt(p.chan, 0, 15);
  if (p.extension >= 0) setChannelExtension(channel, p.extension);
  if (p.equalizer != kCurveUnchanged) equaliserCurveIndex[channel] = p.equalizer;
  if (p.compressor != kCurveUnchanged) compressorCurveIndex[channel] = p.compressor;
  if (!p.sysex.empty())
    if (auto load = engineSteps().loadPortPresetFile) load(p.sysex, clampInt(p.portsysex, 0, 12));
  std::array<int, kOutputPorts> mutes = p.portrestriction;
  // When a port's own tuning is applied, the programme's restriction is replaced: port 2 gets flag
  // 0 and the others get 1. With -1 the record's own flags are used.
  if (port != -1)
    for (int other = 0; other < kOutputPorts; ++other) mutes[other] = other == port ? 0 : 1;
  // Set ahead of the sends below, so that the flags are in place when those messages go out.
  setPortMuteFlags(mutes);
  TavuUtilisateur* user = currentSolution ? currentSolution->user.get() : nullptr;
  if (p.volumetrack != -1 && user) {
    user->trackVolume[channel] = p.volumetrack;
    pushGuiMessage(makeMidiMsg(0xB0 | channel, 7, clampInt(p.volumetrack, 0, 127)), GUI_CHANNEL_VOLUME, -1, -1);
  }
  // Bank before programme: in Midi a bank select takes effect at the next programme change.
  if (p.bank >= 0) sendBankSelect(p.bank, channel, 0);
  if (p.prog >= 0) sendProgramChange(p.prog, channel, 0);
  if (p.vol >= 0) sendChannelVolume(p.vol, channel, 0);
  if (p.pan >= 0) sendChannelPan(p.pan, channel, 0);
  if (p.chorus >= 0) sendChorusLevel(p.chorus, channel, 0);
  if (p.reverb >= 0) sendReverbLevel(p.reverb, channel, 0);
  for (int i = 0; i < 6; ++i)
    if (p.data1[i] != kNoControlChange) sendControlOrNrpn(p.data1[i], channel, p.data2[i], 0);
  if (p.bendrange >= 0) sendPitchBendRange(channel, p.bendrange);
}

#include "engine/midi/midi_input.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/synth_port.h"
#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/interpreter/tempo_state.h"
#include "engine/midi/channel_extensions.h"
#include "engine/midi/channel_messages.h"
#include "engine/midi/delayed_send_table.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/held_input_keys.h"
#include "engine/midi/midi_clock_output.h"
#include "engine/midi/midi_in_ring.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_out_ports.h"
#include "engine/midi/midi_trace.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/output_ports.h"
#include "engine/midi/processors.h"
#include "engine/numeric_helpers.h"
#include "engine/records/filled.h"
#include "engine/score/score_marks.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "platform/midi/midi_bytes.h"

std::array<LiveInt, kMidiInDevices> lastInputNotePitch = filled<kMidiInDevices>(LiveInt(-1));
std::array<LiveInt, kMidiInDevices> lastInputNoteVelocity{};
std::array<LiveInt, kMidiInDevices> lastInputNoteChannel{};
std::array<LiveInt, kMidiInDevices> inputNoteCount{};

namespace pm = platform::midi;

std::atomic<bool> midiInputEnabled{false};
std::atomic<bool> masterVolumeSysexEnabled{true};
std::atomic<bool> masterAutoAdjust{true};

namespace {
constexpr std::size_t kSysexCapacity = 4096;

struct MidiInPort {
  std::atomic<pm::MidiInHandle> handle{0};
  // Touched only by this port's callback.
  std::array<std::uint8_t, kSysexCapacity> sysex{};
  std::size_t sysexLength = 0;
  bool sysexOverflow = false;
  // Compared with the whole packed message: data 1 in the second byte.
  std::atomic<MidiMsg> directMask{0};
  std::atomic<MidiMsg> directValue{0};
  std::atomic<bool> directThru{false};
  // Set while the port closes: its callback still under way gives up.
  std::atomic<bool> closing{false};
  // Counted by the callback; what the device holds when it leaves.
  HeldInputKeys held;
  // The GUI thread's: the device the port opened, known by its name.
  std::string deviceName;
};
std::array<MidiInPort, kMidiInDevices> inPorts;

std::atomic<bool> midiLayerStarted{false};
std::atomic<int> sysexReference{-1};
std::atomic<int> userReference{-1};
std::atomic<platform::TimeMs> lastClockTickTime{0};
platform::OneShotTimer startupSilence;
std::atomic<std::uint64_t> silenceGeneration{0};

// Takes processorMutex for a callback's whole work, so that nothing inside
// waits for it again, unless `wanted` turns false meanwhile: a restart that
// holds it turns input off, or supersedes the silence, before it closes the
// ports or replaces the timer, and those wait for the callback to end.
template <typename Wanted>
bool lockProcessorsWhile(Wanted wanted) {
  processorMutex.checkCanWait();
  while (!processorMutex.try_lock()) {
    if (!wanted()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  if (wanted()) return true;
  processorMutex.unlock();
  return false;
}

// `label` names the message traced; null: the kind of `out`.
void trace(const char* format, MidiMsg in, MidiMsg out, int device, const char* label = nullptr) {
  if (!midiTraceEnabled()) return;
  if (!label) label = midiEventKindNames[midiMsgKind(out)];
  wxLogVerbose(format, label, static_cast<int>(platform::nowMs()), device, midiMsgCommand(midiMsgStatus(in)),
               midiMsgChannel(in), midiMsgData1(in), midiMsgData2(in), midiMsgCommand(midiMsgStatus(out)),
               midiMsgChannel(out), midiMsgData1(out), midiMsgData2(out));
}

TavuUtilisateur* liveUser() {
  TavuSolution* solution = currentSolution;
  return solution && solution->built ? solution->user.get() : nullptr;
}

void receiveMasterVolume(int v) {
  // The engine lock holds processorMutex while it replaces the documents:
  // holding it here keeps the user record alive while it is written.
  std::lock_guard lock(processorMutex);
  TavuUtilisateur* user = liveUser();
  if (!user) return;
  int master = v;
  if (masterAutoAdjust) {
    if (sysexReference == -1) {
      sysexReference = clampInt(v, 1, 126);
      userReference = clampInt(user->maitre, 1, 126);
    }
    int in = sysexReference, out = userReference;
    master = clampInt(v <= in ? v * out / in : (v - in) * (127 - out) / (127 - in) + out, 0, 127);
  }
  user->maitre = master;
  pushGuiMessage(makeMidiMsg(0xB0, 7, master), GUI_MASTER_VOLUME, -1, -1);
}

void completeSysex(const std::uint8_t* bytes, std::size_t length) {
  if (masterVolumeSysexEnabled && length == 8 && bytes[1] == 0x7F && bytes[2] == 0x7F && bytes[3] == 0x04 &&
      bytes[4] == 0x01) {
    receiveMasterVolume(bytes[6]);
  } else if (length == 6 && bytes[1] == 0x7E && bytes[2] == 0x7F && bytes[3] == 0x09 && bytes[4] == 0x01) {
    setGeneralMidiMode(true);
    sendGeneralMidiOnAll();
  }
}

void receiveSysexPiece(int device, const pm::MidiInput& input) {
  if (device < 0 || device >= kMidiInDevices || input.length == 0) return;
  MidiInPort& port = inPorts[device];
  // A new message restarts the assembly: one left unfinished must not
  // swallow it.
  if (input.bytes[0] == 0xF0) {
    port.sysexLength = 0;
    port.sysexOverflow = false;
  }
  for (std::uint8_t i = 0; i < input.length && i < sizeof input.bytes; ++i) {
    if (port.sysexLength < kSysexCapacity)
      port.sysex[port.sysexLength++] = input.bytes[i];
    else
      port.sysexOverflow = true;
  }
  if (input.bytes[input.length - 1] != 0xF7) return;
  // A message too long to hold is dropped whole: its truncated head could
  // pass for another message.
  if (!port.sysexOverflow) completeSysex(port.sysex.data(), port.sysexLength);
  port.sysexLength = 0;
  port.sysexOverflow = false;
}

void sendThroughPortSenders(MidiMsg msg, int device) {
  for (int port = 0; port < kOutputPorts; ++port) {
    if (!portAvailable(port)) continue;
    if (midiTraceEnabled())
      wxLogVerbose("MidiIn t= %d port= %d [%d.%d/%d/%d] THRU_DIRECT port %d\n", static_cast<int>(platform::nowMs()),
                   device, midiMsgCommand(midiMsgStatus(msg)), midiMsgChannel(msg), midiMsgData1(msg),
                   midiMsgData2(msg), port);
    sendToPort(msg, port);
  }
}

static_assert(kThruEchoSources == kMidiInDevices + 1);

// A key of a source, as the source played it: the program's own sources
// are 0, input device d is 1 + d.
int sourceKey(MidiMsg in, int device) {
  const int source = device >= 0 && device < kMidiInDevices ? device + 1 : 0;
  return (source * 16 + midiMsgChannel(in)) * 128 + midiMsgData1(in);
}

std::atomic<std::uint32_t>& thruEchoOf(MidiMsg in, int device) { return thruEchoes[sourceKey(in, device)]; }

// What each source key's press became after the input processors: bit 11
// set, its channel in bits 7-10 and its key in bits 0-6; 0 when released.
std::array<std::atomic<std::uint16_t>, kThruEchoSources * 16 * 128> inputPresses{};
constexpr std::uint16_t kPressHeld = 1u << 11;

// A key's release reaches the engine as the release of what its press
// became, whatever the processors became meanwhile.
MidiMsg followPress(MidiMsg m, MidiMsg in, int device) {
  std::atomic<std::uint16_t>& press = inputPresses[sourceKey(in, device)];
  if (isNoteOnMsg(in)) {
    press.store(isNoteOnMsg(m) ? static_cast<std::uint16_t>(kPressHeld | midiMsgChannel(m) << 7 | midiMsgData1(m)) : 0);
    return m;
  }
  if (!isNoteOffMsg(in)) return m;
  const std::uint16_t pressed = press.exchange(0);
  if (!pressed) return m;
  const int channel = (pressed >> 7) & 15, key = pressed & 0x7F;
  return isNoteOffMsg(m) ? makeMidiMsg((midiMsgStatus(m) & 0xF0) | channel, key, midiMsgData2(m))
                         : makeMidiMsg(0x80 | channel, key, midiMsgData2(in));
}

constexpr std::uint32_t kEchoHeld = 1u << 16;
constexpr std::uint32_t echoPacked(int pitch, std::uint16_t channels) {
  return kEchoHeld | static_cast<std::uint32_t>(pitch) << 17 | channels;
}
constexpr int echoPitch(std::uint32_t echo) { return static_cast<int>(echo >> 17) & 0x7F; }
constexpr std::uint16_t echoChannels(std::uint32_t echo) { return static_cast<std::uint16_t>(echo); }

void sendEcho(MidiMsg msg, std::uint16_t channels, std::uint16_t again) {
  for (int physical = 0; physical < 16; ++physical) {
    if (!(channels & (1u << physical))) continue;
    const MidiMsg on = (msg & ~0x0Fu) | static_cast<MidiMsg>(physical);
    sendMidi(on, 0, kAllPorts);
    // A key struck again before its release holds each channel once: the
    // source's one note-off must end it.
    if (again & (1u << physical)) releaseNoteHolder(on);
  }
}

// Ends the echo a press started, where it sounds.
void endEcho(std::uint32_t echo, MidiMsg release) {
  const MidiMsg off = isNoteOffMsg(release)
                          ? makeMidiMsg(midiMsgStatus(release), echoPitch(echo), midiMsgData2(release))
                          : makeMidiMsg(0x80, echoPitch(echo), 0);
  sendEcho(off, echoChannels(echo), 0);
  pushGuiMessage(off, GUI_MIDI_OUT, -1, -1);
}

void echoThru(MidiMsg t, MidiMsg in, int device) {
  std::atomic<std::uint32_t>& echo = thruEchoOf(in, device);
  if (isNoteOffMsg(in)) {
    if (const std::uint32_t sounding = echo.exchange(0)) {
      trace("MidiIn %s t= %d port= %d [%d.%d/%d/%d] [%d.%d/%d/%d] THRU\n", in, t, device);
      endEcho(sounding, t);
      return;
    }
  }
  if (midiMsgCommand(midiMsgStatus(t)) == 0) return;
  trace("MidiIn %s t= %d port= %d [%d.%d/%d/%d] [%d.%d/%d/%d] THRU\n", in, t, device);
  std::uint16_t range = 0;
  forEachPhysicalChannel(midiMsgChannel(t), [&](int physical) { range |= static_cast<std::uint16_t>(1u << physical); });
  std::uint16_t again = 0;
  if (isNoteOnMsg(in) && isNoteOnMsg(t)) {
    const int pitch = midiMsgData1(t);
    const std::uint32_t before = echo.load();
    if (before && echoPitch(before) == pitch) {
      again = echoChannels(before) & range;
      echo.store(echoPacked(pitch, echoChannels(before) | range));
    } else {
      // The key struck again after an edit moved its echo: the earlier one
      // ends, as the one release to come cannot end both.
      if (before) endEcho(before, makeMidiMsg(0x80, echoPitch(before), 0));
      echo.store(echoPacked(pitch, range));
    }
  }
  sendEcho(t, range, again);
  pushGuiMessage(t, GUI_MIDI_OUT, -1, -1);
}

// Returns what goes on to the interpreter; 0: nothing.
MidiMsg receiveShort(int device, MidiMsg msg, platform::TimeMs time) {
  if (device >= 0 && device < kMidiInDevices) {
    MidiInPort& port = inPorts[device];
    MidiMsg mask = port.directMask;
    if (mask != 0 && (msg & mask) == port.directValue) {
      if (port.directThru) {
        sendThroughPortSenders(msg, device);
      } else if (midiTraceEnabled()) {
        wxLogVerbose("MidiIn t= %d port= %d [%d.%d/%d/%d] TRASH_DIRECT\n", static_cast<int>(platform::nowMs()), device,
                     midiMsgCommand(midiMsgStatus(msg)), midiMsgChannel(msg), midiMsgData1(msg), midiMsgData2(msg));
      }
      return 0;
    }
  }
  int status = midiMsgStatus(msg);
  if (clockInputEnabled && status == 0xF8) {
    measureClockTempo(time);
    if (clockOutputEnabled) sendToOpenMidiOutDevices(msg, "Thru clock");
    return 0;
  }
  // Start, Continue and Stop: the next tick starts a new measure.
  if (clockInputEnabled && (status == 0xFA || status == 0xFB || status == 0xFC)) lastClockTickTime = 0;
  if (status >= 0xF0 || status < 0x80) return 0;
  echoThru(applyThruProcessors(msg, device), msg, device);
  MidiMsg m = followPress(applyInputProcessors(msg, device), msg, device);
  if (midiMsgCommand(midiMsgStatus(m)) == 0) {
    if (midiTraceEnabled())
      wxLogVerbose("MidiIn %s t= %d port= %d [%d.%d/%d/%d] CANCEL\n", midiEventKindNames[midiMsgKind(msg)],
                   static_cast<int>(platform::nowMs()), device, midiMsgCommand(midiMsgStatus(msg)), midiMsgChannel(msg),
                   midiMsgData1(msg), midiMsgData2(msg));
    return 0;
  }
  if (isAllNotesOffMsg(m)) {
    trace("MidiIn %s t= %d port= %d [%d.%d/%d/%d] [%d.%d/%d/%d] THRU\n", msg, m, device, "AllNoteOff");
    allNotesOff();
    return 0;
  }
  if (isControlChangeMsg(m) ? !isPedalMsg(m) : !(isNoteMsg(m) || isProgramChangeMsg(m))) return 0;
  trace("MidiIn %s t= %d port= %d [%d.%d/%d/%d] [%d.%d/%d/%d]\n", msg, m, device);
  return m;
}

void onPortInput(void* context, const pm::MidiInput& input) {
  onMidiIn(static_cast<int>(reinterpret_cast<std::intptr_t>(context)), input);
}
}  // namespace

void onMidiIn(int device, const pm::MidiInput& input) {
  auto wanted = [device] {
    return midiInputEnabled.load() && !(device >= 0 && device < kMidiInDevices && inPorts[device].closing);
  };
  if (!lockProcessorsWhile(wanted)) return;
  MidiMsg interpreted = 0;
  {
    std::lock_guard processors(processorMutex, std::adopt_lock);
    if (input.kind == pm::MidiInput::Kind::sysexPiece) {
      receiveSysexPiece(device, input);
      return;
    }
    // The program's own sources are checked like a device: no message with
    // a data byte above 127 goes further.
    if (MidiMsg msg = pm::wholeShortMessage(input.message)) {
      if (device >= 0 && device < kMidiInDevices) inPorts[device].held.count(msg);
      interpreted = receiveShort(device, msg, input.timeMs);
    }
  }
  if (!interpreted) return;
  // Past the processors' lock: the engine thread this wakes takes it at
  // once to play, and would sleep again on it.
  pushMidiInEvent(interpreted, input.arrivedUs);
  pushGuiMessage(interpreted, GUI_MIDI_IN, -1, -1);
}

void injectMidiMessage(MidiMsg msg) {
  pm::MidiInput input{};
  input.kind = pm::MidiInput::Kind::shortMessage;
  input.message = msg;
  input.timeMs = platform::nowMs();
  input.arrivedUs = platform::steadyMicros();
  onMidiIn(kOwnSourcesDevice, input);
}

bool openMidiInPort(int port, int device, int mask, bool thru, int value) {
  if (port < 0 || port >= kMidiInDevices || inPorts[port].handle != 0) return false;
  MidiInPort& in = inPorts[port];
  in.sysexLength = 0;
  in.sysexOverflow = false;
  in.directMask = static_cast<MidiMsg>(mask) << 8;
  in.directValue = static_cast<MidiMsg>(value) << 8;
  in.directThru = thru;
  pm::MidiInHandle handle = 0;
  pm::MidiResult result =
      pm::openInput(device, &onPortInput, reinterpret_cast<void*>(static_cast<std::intptr_t>(port)), handle);
  if (result != pm::kMidiOk) {
    reportPortOpenError(true, port, result);
    return false;
  }
  result = pm::startInput(handle);
  if (result != pm::kMidiOk) {
    pm::closeInput(handle);
    reportPortError(wxTRANSLATE("Port Midi In %d start : error %s"), port, result);
    return false;
  }
  in.held.clear();
  in.deviceName = pm::deviceName(pm::Direction::input, device);
  in.handle = handle;
  if (midiTraceEnabled()) wxLogVerbose("Port Midi In %d open with device %d", port + 1, device);
  return true;
}

void releaseVanishedMidiInputs() {
  // Listing the devices asks the MIDI system (and tries a JACK server that
  // is gone): not for nothing, once a second.
  if (std::ranges::none_of(inPorts, [](const MidiInPort& in) { return in.handle != 0; })) return;
  std::vector<std::string> present;
  for (int i = 0, count = pm::deviceCount(pm::Direction::input); i < count; ++i)
    if (pm::devicePresent(pm::Direction::input, i)) present.push_back(pm::deviceName(pm::Direction::input, i));
  for (int port = 0; port < kMidiInDevices; ++port) {
    MidiInPort& in = inPorts[port];
    if (in.handle == 0 || std::ranges::find(present, in.deviceName) != present.end()) continue;
    // As if the device had let go itself: the processors and the engine
    // end exactly what its presses began.
    for (MidiMsg release : in.held.releases()) {
      pm::MidiInput input{};
      input.kind = pm::MidiInput::Kind::shortMessage;
      input.message = release;
      input.timeMs = platform::nowMs();
      input.arrivedUs = platform::steadyMicros();
      onMidiIn(port, input);
    }
    closeMidiInPort(port);
    wxLogWarning(wxGetTranslation("Le peripherique du port Midi In %d (%s) est parti : ce qu'il tenait est relache"),
                 port + 1, wxString::FromUTF8(in.deviceName));
  }
}

void closeMidiInPort(int port) {
  if (port < 0 || port >= kMidiInDevices) return;
  pm::MidiInHandle handle = inPorts[port].handle.exchange(0);
  if (handle == 0) return;
  inPorts[port].closing = true;
  if (pm::MidiResult result = pm::stopInput(handle); result != pm::kMidiOk)
    reportPortError(wxTRANSLATE("Port Midi In %d stop : error %s"), port, result);
  if (pm::MidiResult result = pm::closeInput(handle); result != pm::kMidiOk)
    reportPortError(wxTRANSLATE("Port Midi In %d close : error %s"), port, result);
  inPorts[port].closing = false;
  inPorts[port].sysexLength = 0;
  if (midiTraceEnabled()) wxLogVerbose("Port Midi In %d closed", port + 1);
}

void closeMidiInPorts() {
  midiInputEnabled = false;
  for (int port = 0; port < kMidiInDevices; ++port) closeMidiInPort(port);
}

std::string openMidiInDeviceName(int port) {
  if (port < 0 || port >= kMidiInDevices || inPorts[port].handle == 0) return {};
  return inPorts[port].deviceName;
}

int getMidiInDeviceName(int index, std::string& name) {
  name = pm::deviceName(pm::Direction::input, index);
  return pm::deviceCount(pm::Direction::input);
}

void initMidiEngine() {
  translateStatusTexts();
  fillScoreMarkTexts();

  // Callbacks still under way give up their work from here on (see
  // lockProcessorsWhile), so the closes and the timer below need not wait
  // for them while a restart holds the processors.
  midiInputEnabled = false;
  std::uint64_t generation = ++silenceGeneration;
  std::lock_guard processors(processorMutex);
  if (midiLayerStarted) closeAllPorts();
  resetAudioOutput();
  resetOutputPorts();
  delayedSendTable.clear();
  resetChannelExtensions();
  resetMidiOptions();
  setMasterVolumeSysex(true, true);
  midiInRing.clearHeldInputKeys();
  lastClockTickTime = 0;
  for (auto& volume : sustainHarmonicsVolume) volume = 0;
  resetSynthPort();
  // A newer start-up supersedes the silence of an older one.
  startupSilence.start(kStartupSilenceMs, [generation] {
    auto current = [generation] { return silenceGeneration.load() == generation; };
    if (!lockProcessorsWhile(current)) return;
    std::lock_guard processors(processorMutex, std::adopt_lock);
    onStartupSilenceTimer();
  });
  midiLayerStarted = true;
}

void onStartupSilenceTimer() {
  allNotesOff();
  resetAllControllers();
  midiInputEnabled = true;
}

void onConsoleCtrl() { closeAllPorts(); }

void measureClockTempo(platform::TimeMs time) {
  platform::TimeMs previous = lastClockTickTime.exchange(time);
  if (previous == 0) return;
  std::int64_t interval = platform::msUntil(previous, time);
  if (interval >= kMinClockTickMs && interval <= kMaxClockTickMs)
    tempoMsPerBeat = static_cast<int>(interval * kClockTicksPerBeat);
}

void sendGeneralMidiOnAll() {
  for (int port = 0; port < kMidiOutDevices; ++port) sendGeneralMidiOn(port);
  setGeneralMidiMode(true);
}

void setMasterVolumeSysex(bool on, bool autoAdjust) {
  masterVolumeSysexEnabled = on;
  masterAutoAdjust = autoAdjust;
  sysexReference = -1;
  userReference = -1;
}

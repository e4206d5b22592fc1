/*
 * Owns the device handles of the MIDI-out ports and carries messages to them. Opening stores the
 * handle, evens out the latencies and sends a starting volume through the normal dispatch; closing
 * takes the handle away first, then silences and closes the device. Dispatched messages pass the
 * output processors in sendToMidiOutDevice, while the direct and system-exclusive senders bypass
 * them. The handles are shared with senders on other threads, so a port can close between a check
 * and a send.
 */
#include "engine/midi/midi_out_ports.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/midi_options.h"
#include "engine/midi/midi_trace.h"
#include "engine/midi/output_dispatch.h"
#include "engine/midi/output_ports.h"
#include "engine/midi/processors.h"
#include "engine/problem_text.h"
#include "platform/midi/midi_ports.h"

namespace {
namespace pm = platform::midi;

// 0 means closed; isMidiOutPortOpen tests nothing else.
std::array<std::atomic<pm::MidiOutHandle>, kMidiOutDevices> outHandles{};

wxString translated(const char* text) { return wxGetTranslation(text); }

// Why a device failed, for its user: it is gone, or the MIDI system said no.
platform::Problem deviceProblem(int result, platform::Problem refused) {
  return result == pm::kMidiBadDevice ? platform::problem("the device is not connected") : refused;
}

// No way out leaves a note sounding at the device, held by its pedal or not.
constexpr std::array<std::uint32_t, 32> kSilence = [] {
  std::array<std::uint32_t, 32> messages{};
  for (int channel = 0; channel < 16; ++channel) {
    // Pedal up comes before all notes off, because a device may hold released notes while its
    // pedal is down. Channel 3 fills entries 6 and 7.
    messages[2 * channel] = makeMidiMsg(0xB0 | channel, 64, 0);
    messages[2 * channel + 1] = makeMidiMsg(0xB0 | channel, 123, 0);
  }
  return messages;
}();
}  // namespace

bool isMidiOutPortOpen(int port) { return port >= 0 && port < kMidiOutDevices && outHandles[port] != 0; }

bool openMidiOutPort(int port, int device, int latencyMs) {
  // An open port is refused, since storing a second handle would lose the first with its device
  // still open.
  if (port < 0 || port >= kMidiOutDevices || isMidiOutPortOpen(port)) return false;
  pm::MidiOutHandle handle = 0;
  pm::MidiResult result = pm::openOutput(device, handle);
  if (result != pm::kMidiOk) {
    reportPortOpenError(false, port, result);
    return false;
  }
  // Store the handle before the volume messages below: sendMidi skips a port whose handle is still
  // 0. The latency comes before them too, so that they already wait the port's new extra delay.
  outHandles[port] = handle;
  equalizePortLatency(port, latencyMs);
  for (int channel = 0; channel < 16; ++channel) sendMidi(makeMidiMsg(0xB0 | channel, 7, 100), 0, port);
  if (midiTraceEnabled()) wxLogVerbose(translated("Port Midi Out %d ouvert (latence=%d ms)"), port + 1, latencyMs);
  return true;
}

void closeMidiOutPort(int port) {
  if (!isMidiOutPortOpen(port)) return;
  // Taking the handle out first makes the port read as closed, so later sends skip it while the
  // device is silenced and closed.
  const pm::MidiOutHandle handle = outHandles[port].exchange(0);
  // A port silenced already keeps that silence as the last it sent.
  pm::sendLastShorts(handle, kSilence);
  pm::MidiResult result = pm::closeOutput(handle);
  if (result != pm::kMidiOk)
    reportPortError(wxTRANSLATE("Port Midi out %d close : error %s"), port, result);
  else if (midiTraceEnabled())
    wxLogVerbose("Port Midi Out %d closed", port + 1);
}

void silenceMidiOutPorts() {
  // The handles stay in place here, so the ports still count as open and closeMidiOutPort can
  // close them afterwards.
  for (auto& handle : outHandles)
    if (pm::MidiOutHandle open = handle.load()) pm::sendLastShorts(open, kSilence);
}

void closeAllPorts() {
  // Before any close waits: a slow one must not hold back the others'
  // silence.
  silenceMidiOutPorts();
  closeMidiInPorts();
  for (int port = 0; port < kMidiOutDevices; ++port) {
    portExtraDelay[port] = 0;
    closeMidiOutPort(port);
  }
  // Ports past the MIDI devices have no handle to close here; only their delay is cleared, and
  // this loop leaves that of kAudioInstrumentPort as it is.
  for (int port = kSynthPort; port < kOutputPorts; ++port)
    if (port != kAudioInstrumentPort) portExtraDelay[port] = 0;
  closeAudio();
}

int getMidiOutDeviceName(int index, std::string& name) {
  // The count comes back whatever the index, so a caller can start at index 0 and learn from the
  // result how far to go.
  name = pm::deviceName(pm::Direction::output, index);
  return pm::deviceCount(pm::Direction::output);
}

MidiMsg sendToMidiOutDevice(MidiMsg msg, int port) {
  // The processors may swallow the message, which gives 0 and sends nothing.
  MidiMsg m = processedForPort(msg, port);
  if (!m) return 0;
  // The port layer refuses what the processors made no whole message of.
  if (!isMidiOutPortOpen(port) || pm::sendShort(outHandles[port], m) != pm::kMidiOk) return 0;
  // The processed message is returned, not the one passed in, because sendToPort clears the
  // once-flags by what really left.
  return m;
}

bool sendToOpenMidiOutDevices(MidiMsg msg, const char* context) {
  bool anyOpen = false;
  for (int port = 0; port < kMidiOutDevices; ++port) {
    if (!isMidiOutPortOpen(port)) continue;
    anyOpen = true;
    pm::MidiResult result = pm::sendShort(outHandles[port], msg);
    // An invalid handle is passed over in silence: another thread may have closed the port since
    // the check above. Other failures are reported and the loop goes on to the next port.
    if (result != pm::kMidiOk && result != pm::kMidiInvalidHandle) reportMidiError(result, context);
  }
  return anyOpen;
}

void reportMidiError(int code, const char*) {
  wxLogError(translated("Erreur MIDI : %s"),
             problemText(deviceProblem(code, platform::problem("the MIDI system refused it"))));
}

void reportPortError(const char* message, int port, int result) {
  // Ports count from 0 in the code and from 1 in this message.
  wxLogError(translated(message), port + 1,
             problemText(deviceProblem(result, platform::problem("the MIDI system refused it"))));
}

void reportPortOpenError(bool input, int port, int result) {
  if (result == pm::kMidiAllocated)
    wxLogError(translated(input ? "Port Midi In %d open error : already allocated in another running software"
                                : "Port Midi Out %d open error : already allocated in another running software"),
               port + 1);
  else
    wxLogError(translated(input ? "Port Midi In %d open : error %s" : "Port Midi Out %d open : error %s"), port + 1,
               problemText(deviceProblem(result, platform::problem("the MIDI system refused to open it"))));
}

bool sendGeneralMidiOn(int port) {
  if (!isMidiOutPortOpen(port)) return false;
  setGeneralMidiMode(true);
  static const std::uint8_t generalMidiOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  pm::sendLong(outHandles[port], generalMidiOn, sizeof generalMidiOn);
  return true;
}

bool sendSysexFile(const std::string& fileName, int port) {
  if (port < 0 || port >= kMidiOutDevices) return true;
  if (!isMidiOutPortOpen(port)) {
    wxLogError(translated("Erreur: le Fichier de Sysex %s ne peut etre envoye sur le port %d (non ouvert)"),
               wxString::FromUTF8(fileName), port);
    return false;
  }
  std::error_code error;
  // With an error code this call does not throw. On failure the size is the largest uintmax_t, so
  // the buffer below is sized 0 instead, and the error is looked at only after the open has had
  // its own message.
  std::uintmax_t size = std::filesystem::file_size(fileName, error);
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    wxLogError(translated("Erreur: le Fichier de Sysex %s ne peut etre ouvert"), wxString::FromUTF8(fileName));
    return false;
  }
  // A short read sends nothing: half a system-exclusive dump could leave a
  // device in a broken state.
  std::vector<std::uint8_t> bytes(error ? 0 : size);
  // Fewer bytes than the measured size, as when the file shrinks meanwhile, make the read fail. An
  // empty file passes, sends nothing and returns true.
  if (error || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    wxLogError(translated("Erreur: le Fichier de Sysex %s ne peut etre lu"), wxString::FromUTF8(fileName));
    return false;
  }
  if (!bytes.empty()) pm::sendLong(outHandles[port], bytes.data(), bytes.size());
  return true;
}

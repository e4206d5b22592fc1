#pragma once
// The hardware document in memory: the devices of the twelve output ports
// and six input ports, the audio device and its effects, MIDI options,
// curves, processors, balances, shortcuts and joysticks. Each file path has
// an ...Unresolved sibling: the document's text while the file is not here.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/midi/port_numbers.h"
#include "engine/records/curves_programmes.h"
#include "engine/records/filled.h"
#include "engine/records/processor_balance.h"
#include "engine/records/shortcut.h"
#include "engine/records/tuning.h"

constexpr int kMidiInPorts = 6;  // 0-4 devices, 5 the program's own sources
constexpr int kJoystickAxes = 12;  // 6 per joystick: X, Y, Z, U, V, Rudder
constexpr int kAudioInstrumentRows = 6;

constexpr int kAnyFreeDevice = -2;

// The immediate pre-processor of a MIDI-in port; a mask of 0 is none.
struct InputMask {
  int mask = 0;
  int maskvalue = 0;
  std::uint8_t maskthru = 0;
};

struct TavuMateriel {
  std::array<int, kMidiInPorts> midiInDevice{kAnyFreeDevice, kAnyFreeDevice, kAnyFreeDevice,
                                             kAnyFreeDevice, kAnyFreeDevice, 0};
  // The device name a document gave a port whose device is not installed
  // here (the port is then without a device). It is written back in its
  // place, so that the document finds its device again where it came from;
  // whoever chooses the port's device clears it.
  std::array<std::optional<std::string>, kMidiInPorts> midiInUnmatched;
  std::array<std::optional<std::string>, kMidiOutDevices> midiOutUnmatched;
  std::array<int, kMidiInPorts> midiInOpened = filled<kMidiInPorts>(-1);  // runtime
  std::array<BalanceList, kMidiInPorts> balanceLists;
  std::array<InputMask, kMidiInPorts> inputMasks;
  std::uint8_t clockin = 0;

  std::array<int, kOutputPorts> midiOutDevice = filled<kOutputPorts>(-1);
  std::array<std::uint8_t, kOutputPorts> localoff = filled<kOutputPorts>(std::uint8_t{1});
  std::array<std::uint8_t, kOutputPorts> generalmidi = filled<kOutputPorts>(std::uint8_t{1});
  std::array<std::array<std::uint8_t, 16>, kOutputPorts> chanport = filled<kOutputPorts>(filled<16>(std::uint8_t{1}));
  std::array<Tuning, kOutputPorts> portTunings;
  std::array<int, kOutputPorts> finetune{};
  std::array<int, kOutputPorts> delayport{};
  std::array<std::uint8_t, kOutputPorts> porton{1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
  std::array<int, kOutputPorts> vol = filled<kOutputPorts>(100);
  int audioVol = 100;

  std::uint8_t optmisechan = 1;
  std::uint8_t mastervolumesysex = 1;
  std::uint8_t masterautoadjust = 1;
  std::uint8_t clockout = 1;
  int clockresolution = 5;

  std::array<int, kJoystickAxes> joyType = filled<kJoystickAxes>(-1);
  std::array<int, kJoystickAxes> joyData1{};
  std::array<int, kJoystickAxes> joyNeutreData2 = filled<kJoystickAxes>(-1);
  std::array<int, kJoystickAxes> joyStabiliteData2{};
  std::array<int, kJoystickAxes> joyMinData2{};
  std::array<int, kJoystickAxes> joyMaxData2 = filled<kJoystickAxes>(127);
  std::array<int, kJoystickAxes> joyChan{};
  std::array<std::uint8_t, kJoystickAxes> joyButton0{};
  std::array<int, 2> joyVeloAxis{5, 5};
  std::string joystickDll;
  std::string joystickDllUnresolved;

  std::string bassmidisf2;
  std::string bassmidisf2Unresolved;
  std::uint8_t hqsf2 = 1;
  int bassvolsustain = 50;
  int bassddbsustain = 64;
  int bassasio = kAnyFreeDevice;
  int asioDriverInUse = -1;  // runtime
  std::array<int, kAudioInstrumentRows> chanasio = filled<kAudioInstrumentRows>(-1);
  std::array<int, kAudioInstrumentRows> pitch = filled<kAudioInstrumentRows>(60);
  std::array<int, kAudioInstrumentRows> chanplay = filled<kAudioInstrumentRows>(-1);
  std::array<int, kAudioInstrumentRows> chanpitch0 = filled<kAudioInstrumentRows>(-1);
  std::string vstein;
  std::string vsteinUnresolved;
  std::string vsteinfxp;
  std::string vsteinfxpUnresolved;
  int bassmididelay = 50;
  int canalasio = 0;
  std::string vsteout;
  std::string vsteoutUnresolved;
  std::string vsteoutfxp;
  std::string vsteoutfxpUnresolved;

  std::uint8_t reverb = 0;
  int reverb_InGain = 0;
  int reverb_ReverbMix = 0;
  int reverb_ReverbTime = 500;
  int reverb_HighFreqRTRatio = 0;
  std::uint8_t chorus = 0;
  int chorus_WetDryMix = 50;
  int chorus_Depth = 25;
  int chorus_Feedback = 0;
  int chorus_Frequency = 0;
  int chorus_Waveform = 1;
  int chorus_Delay = 0;
  int chorus_Phase = 1;

  std::array<std::string, kVstInstruments> vsti;
  std::array<std::string, kVstInstruments> vstiUnresolved;
  std::array<std::uint8_t, kVstInstruments> panvolumevsti{};
  std::array<int, kVstInstruments> vstdelayon = filled<kVstInstruments>(1000);

  int defaultin = 0;
  int defaultout = 0;
  SliderList curves;
  int equalizerin = -1;
  int equalizerout = -1;
  int compressorin = -1;
  int compressorout = -1;
  std::array<PresetList, kOutputPorts> portPresets;
  std::uint8_t setgeneralmidi = 1;
  int delaylegato = 10;
  std::uint8_t doublenoteoff = 1;
  int maxextensioncanal = 3;
  ShortcutList shortcuts;
  int veloduration = 0;
  int veloamplifier = 150;
  ProcessorList inputProcessors;
  ProcessorList outputProcessors;
  ProcessorList thruProcessors;
  std::uint8_t mixthru = 1;
  std::array<int, 16> thru = filled<16>(2);  // 0 none, 1 thru, 2 thru transposed
  std::string fileout = "audio.wav";

  int undoCounter = 0;
  std::uint8_t modified = 0;
};

inline constexpr CloneFunction<TavuMateriel> cloneMateriel = cloneOrDefault<TavuMateriel>;

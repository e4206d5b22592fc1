/*
 * Builds a hardware record whose values depend on their port, row or entry number, and compares
 * two such records group by group. make() puts the named files into the caller's folder, then sets
 * the plain fields and uses fill() with the seeded builders to bring the lists to their capacity.
 * expectSame() ties related fields into tuples, compares those, then walks the per-port and shared
 * lists. A field newly added to the record has to go both into make() and into a tie or list
 * check: left out of either, its loss in a save and load would pass unnoticed.
 */
#pragma once
// A hardware record with every field that the hardware document stores
// away from its default and every list full, and the comparison of those
// fields.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "engine/midi/midi_input.h"
#include "engine/records/materiel.h"
#include "tests/documents/document_fixtures.h"
#include "tests/documents/full_utilisateur.h"
#include "tests/documents/stored_fields.h"

namespace full_materiel {

// The tie holds references into `h`, so the record must outlive the tuple. The names of devices
// not found are compared with the numbers: -1 with a kept name is another state than -1 without
// one.
inline auto devicesOf(const TavuMateriel& h) {
  return std::tie(h.midiInDevice, h.midiInUnmatched, h.midiOutDevice, h.midiOutUnmatched);
}
inline auto portsOf(const TavuMateriel& h) {
  return std::tie(h.localoff, h.generalmidi, h.chanport, h.finetune, h.delayport, h.porton, h.vol);
}
// Copies the three numbers of each mask into a tuple, which brings its own ==, so the comparison
// asks for none from the mask type.
inline std::array<std::tuple<int, int, int>, kMidiInPorts> masksOf(const TavuMateriel& h) {
  std::array<std::tuple<int, int, int>, kMidiInPorts> masks;
  for (int n = 0; n < kMidiInPorts; ++n)
    masks[n] = {h.inputMasks[n].mask, h.inputMasks[n].maskvalue, h.inputMasks[n].maskthru};
  return masks;
}
inline auto optionsOf(const TavuMateriel& h) {
  return std::tie(h.clockin, h.optmisechan, h.clockout, h.clockresolution, h.defaultin, h.defaultout, h.equalizerin,
                  h.equalizerout, h.compressorin, h.compressorout, h.setgeneralmidi, h.delaylegato, h.doublenoteoff,
                  h.maxextensioncanal, h.veloduration, h.veloamplifier, h.mixthru, h.thru);
}
// Each file path stands beside its Unresolved name. A file lost on loading empties the first and
// fills the second, and both changes show here.
inline auto audioOf(const TavuMateriel& h) {
  return std::tie(h.audioVol, h.mastervolumesysex, h.masterautoadjust, h.bassmidisf2, h.bassmidisf2Unresolved, h.hqsf2,
                  h.bassvolsustain, h.bassddbsustain, h.bassasio, h.chanasio, h.pitch, h.chanplay, h.chanpitch0,
                  h.vstein, h.vsteinUnresolved, h.vsteinfxp, h.vsteinfxpUnresolved, h.bassmididelay, h.canalasio,
                  h.vsteout, h.vsteoutUnresolved, h.vsteoutfxp, h.vsteoutfxpUnresolved, h.fileout);
}
inline auto effectsOf(const TavuMateriel& h) {
  return std::tie(h.reverb, h.reverb_InGain, h.reverb_ReverbMix, h.reverb_ReverbTime, h.reverb_HighFreqRTRatio,
                  h.chorus, h.chorus_WetDryMix, h.chorus_Depth, h.chorus_Feedback, h.chorus_Frequency,
                  h.chorus_Waveform, h.chorus_Delay, h.chorus_Phase, h.vsti, h.vstiUnresolved, h.panvolumevsti,
                  h.vstdelayon);
}
inline auto joysticksOf(const TavuMateriel& h) {
  return std::tie(h.joyType, h.joyData1, h.joyNeutreData2, h.joyStabiliteData2, h.joyMinData2, h.joyMaxData2, h.joyChan,
                  h.joyButton0, h.joyVeloAxis, h.joystickDll, h.joystickDllUnresolved);
}

}  // namespace full_materiel

// Uses EXPECT, not ASSERT, so one run reports every group that differs. The SCOPED_TRACE in the
// loops adds the port number to failures raised inside the list comparisons.
inline void expectSame(const TavuMateriel& a, const TavuMateriel& b) {
  using namespace full_materiel;
  EXPECT_EQ(devicesOf(a), devicesOf(b));
  EXPECT_EQ(portsOf(a), portsOf(b));
  EXPECT_EQ(masksOf(a), masksOf(b));
  EXPECT_EQ(optionsOf(a), optionsOf(b));
  EXPECT_EQ(audioOf(a), audioOf(b));
  EXPECT_EQ(effectsOf(a), effectsOf(b));
  EXPECT_EQ(joysticksOf(a), joysticksOf(b));
  for (int n = 0; n < kMidiInPorts; ++n) {
    SCOPED_TRACE("in " + std::to_string(n));
    expectSameList(a.balanceLists[n], b.balanceLists[n]);
  }
  for (int p = 0; p < kOutputPorts; ++p) {
    SCOPED_TRACE("out " + std::to_string(p));
    expectSame(a.portTunings[p], b.portTunings[p]);
    expectSameList(a.portPresets[p], b.portPresets[p]);
  }
  expectSameList(a.curves, b.curves);
  expectSameList(a.shortcuts, b.shortcuts);
  expectSameList(a.inputProcessors, b.inputProcessors);
  expectSameList(a.outputProcessors, b.outputProcessors);
  expectSameList(a.thruProcessors, b.thruProcessors);
}

namespace full_materiel {

// The seed sets the name, port and channel: seed 205 gives "filtre <205>", port 1 (205 % 12) and
// channel 13 (205 % 16). The angle brackets in the name have to be escaped in XML and come back
// unchanged.
inline ProcessorRecord processor(int seed) {
  ProcessorRecord p;
  p.name = "filtre <" + std::to_string(seed) + ">";
  p.actif = 0;
  p.port = seed % 12;
  p.type = 0x90;
  p.chan = seed % 16;
  p.data1 = 60;
  p.data2 = 100;
  p.pitchminmax = 48;
  p.cancel = 1;
  p.slider = 1;
  p.slidermaster = 1;
  p.autoadjust = 0;
  p.chandest = 3;
  p.typedest = 0xB0;
  p.data1dest = 7;
  p.data2dest = -5;
  p.nrfx1 = 1;
  p.nrfx2 = 2;
  p.nrfx3 = 3;
  return p;
}

// Minimum runs from 2 to 51 and maximum from 78 to 127, so no pitch has its bounds crossed. With
// seed 3, pitch 60 gets 2 + 63 % 50 = 15 and 127 - 10 = 117. The seed must not be negative, or the
// remainder could be too.
inline BalanceRecord balance(int seed) {
  BalanceRecord b;
  b.name = "balance " + std::to_string(seed);
  b.actif = 0;
  b.chan = seed % 16;
  for (int pitch = 0; pitch < 128; ++pitch) {
    b.minimum[pitch] = 2 + (pitch + seed) % 50;
    b.maximum[pitch] = 127 - pitch % 50;
  }
  return b;
}

// Nine points with x rising from 3 to 123 in steps of 15. The y values wrap to stay within 0-127:
// seed 63 at point 8 gives 199 % 128 = 71.
inline SliderRecord curve(int seed) {
  SliderRecord c;
  c.name = "courbe " + std::to_string(seed);
  for (int i = 0; i < 9; ++i) {
    c.x[i] = 3 + 15 * i;
    c.y[i] = (seed + 17 * i) % 128;
  }
  return c;
}

template <typename List, typename Make>
void fill(List& list, Make make) {
  // Expects an empty list, since it inserts a full capacity of entries. `entry` lives for one
  // turn, so insert() has to be done with the pointer when it returns.
  for (int i = 0; i < List::kCapacity; ++i) {
    auto entry = make(i);
    list.insert(&entry, -1);
  }
}

// The files the record names, made in `folder`.
inline void makeFiles(const TempFolder& folder) {
  for (const char* name : {"synth.sf2", "effet-in.dll", "effet-in.fxp", "effet-out.dll", "effet-out.fxp", "joystick.so",
                           "vsti0.dll", "vsti1.dll", "vsti2.dll", "vsti3.dll", "vsti4.dll"})
    writeFile(folder.file(name), name);
}

// MIDI-in ports 0-4 on devices 4 down to 0 and output ports 0-4 on devices
// 0-4: the devices must be installed under their names for the record to
// read back. The files are made in `folder`.
inline std::unique_ptr<TavuMateriel> make(const TempFolder& folder) {
  makeFiles(folder);
  auto h = std::make_unique<TavuMateriel>();
  for (int n = 0; n < kMidiInDevices; ++n) {
    // The order is reversed so that port and device numbers differ, except for port 2 on device 2.
    // A reader that mixed the two up would show on the other four.
    h->midiInDevice[n] = kMidiInDevices - 1 - n;
    h->inputMasks[n] = {0x90 + n, 60 + n, 1};
    // The port is part of the seed: entry 3 of port 2 is "balance 35". Balances read into the
    // wrong port therefore differ by name.
    fill(h->balanceLists[n], [n](int i) { return balance(16 * n + i); });
  }
  // The port of the program's own sources is given a mask and balances but no device; its entry in
  // midiInDevice stays as constructed.
  h->inputMasks[kOwnSourcesDevice] = {0xB0, 7, 1};
  fill(h->balanceLists[kOwnSourcesDevice], balance);
  h->clockin = 1;
  for (int p = 0; p < kOutputPorts; ++p) {
    // The ports after the MIDI ones count again from 0, so port 7 gets 2.
    h->midiOutDevice[p] = p < kMidiOutDevices ? p : p - kMidiOutDevices;
    h->localoff[p] = 0;
    h->generalmidi[p] = 0;
    h->porton[p] = p == kAudioInstrumentPort;
    h->finetune[p] = p - 6;
    h->delayport[p] = 10 * p + 1;
    h->vol[p] = 50 + p;
    // Turns off eight channels on each port, the even ones on even ports and the odd ones on odd
    // ports: port 1 loses 1, 3, 5 up to 15.
    for (int c = 0; c < 16; ++c) h->chanport[p][c] = (c + p) % 2;
    h->portTunings[p] = fullTuning();
    h->portTunings[p].name = "port " + std::to_string(p);
    h->portPresets[p] = fullPresetList();
  }
  h->audioVol = 80;
  h->optmisechan = 0;
  h->mastervolumesysex = 0;
  h->masterautoadjust = 0;
  h->clockout = 0;
  h->clockresolution = 24;
  for (int k = 0; k < kJoystickAxes; ++k) {
    h->joyType[k] = k % 3;
    h->joyData1[k] = 10 + k;
    // Minimum, neutral and maximum stay in rising order on all axes: axis 11 has 13, 53 and 111.
    h->joyNeutreData2[k] = 64 - k;
    h->joyStabiliteData2[k] = 1 + k;
    h->joyMinData2[k] = 2 + k;
    h->joyMaxData2[k] = 100 + k;
    h->joyChan[k] = 15 - k;
    h->joyButton0[k] = 1;
  }
  h->joyVeloAxis = {2, 0};
  h->joystickDll = folder.file("joystick.so");
  h->bassmidisf2 = folder.file("synth.sf2");
  h->hqsf2 = 0;
  h->bassvolsustain = 30;
  h->bassddbsustain = 90;
  h->bassasio = 1;
  for (int r = 0; r < kAudioInstrumentRows; ++r) {
    h->chanasio[r] = r;
    h->pitch[r] = 40 + r;
    h->chanplay[r] = 15 - r;
    h->chanpitch0[r] = r + 2;
  }
  h->vstein = folder.file("effet-in.dll");
  h->vsteinfxp = folder.file("effet-in.fxp");
  h->bassmididelay = 20;
  h->canalasio = 3;
  h->vsteout = folder.file("effet-out.dll");
  h->vsteoutfxp = folder.file("effet-out.fxp");
  h->reverb = 1;
  h->reverb_InGain = -3;
  h->reverb_ReverbMix = -6;
  h->reverb_ReverbTime = 800;
  h->reverb_HighFreqRTRatio = 2;
  h->chorus = 1;
  h->chorus_WetDryMix = 40;
  h->chorus_Depth = 30;
  h->chorus_Feedback = -20;
  h->chorus_Frequency = 3;
  h->chorus_Waveform = 0;
  h->chorus_Delay = 12;
  h->chorus_Phase = 3;
  for (int s = 0; s < kVstInstruments; ++s) {
    // The names have to match those written by makeFiles(), vsti0.dll to vsti4.dll; a slot beyond
    // them would name a file that is not there.
    h->vsti[s] = folder.file("vsti" + std::to_string(s) + ".dll");
    h->panvolumevsti[s] = 1;
    h->vstdelayon[s] = 200 + s;
  }
  h->defaultin = 2;
  h->defaultout = 4;
  fill(h->curves, curve);
  // Index 63 is the last of 64 curves. Loading turns an index without a curve into -1, so this
  // value comes back because the curve list is full.
  h->equalizerin = 63;
  h->equalizerout = 0;
  h->compressorin = 10;
  h->compressorout = 20;
  h->setgeneralmidi = 0;
  h->delaylegato = 25;
  h->doublenoteoff = 0;
  h->maxextensioncanal = 5;
  // Key and modifier repeat with periods 26 and 15, so a pair returns only after 390 entries.
  // Entry 30 has key 69, modifier 0 and pitch 30.
  fill(h->shortcuts, [](int i) {
    return ShortcutRecord{
        .key = 65 + i % 26, .modifier = i % 15, .pitch = i, .velo = 100, .shiftlockpitch = -12, .shiftlockvelo = 20};
  });
  h->veloduration = 40;
  h->veloamplifier = 180;
  fill(h->inputProcessors, processor);
  // The offsets keep the three processor lists apart by name: entry 5 is "filtre <5>", "filtre
  // <205>" or "filtre <405>", so a list read in place of another is noticed.
  fill(h->outputProcessors, [](int i) { return processor(200 + i); });
  fill(h->thruProcessors, [](int i) { return processor(400 + i); });
  h->mixthru = 0;
  for (int c = 0; c < 16; ++c) h->thru[c] = c % 2;
  h->fileout = "prise <1>.wav";
  return h;
}

}  // namespace full_materiel

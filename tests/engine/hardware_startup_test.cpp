// The hardware start-up over loopback MIDI devices and the offline audio
// backend, with the windows it drives recorded.

#include "engine/hardware_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/user_data_folder.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/plugin_trust.h"
#include "engine/audio/synth_port.h"
#include "engine/audio/vst_slots.h"
#include "engine/clock_thread.h"
#include "documents/document_loads.h"
#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/interpreter/event_dispatcher.h"
#include "engine/midi/midi_in_ring.h"
#include "engine/midi/midi_input.h"
#include "engine/midi/processors.h"
#include "engine/neighbours.h"
#include "tests/engine/audio/audio_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/midi_output_fixture.h"
#include "tests/support/sine_file.h"
#include "tests/support/solution_fixture.h"
#include "tests/support/tiny_soundfont.h"

namespace {
// What the start-up asked of the windows and the configuration, in order.
struct Windows {
  // These are static, so they outlive a single test, and the lambdas below reach them without
  // capturing anything. The fixture's constructor puts each one back to its empty state before a
  // test begins.
  static inline std::vector<std::string> calls;
  static inline int joysticks = 0;
  static inline std::vector<bool> joystickOpens;
  static inline bool configured = false;

  static Neighbours installed() {
    Neighbours services;
    // Both arguments arrive by reference. With nothing configured neither is written, so the
    // caller's own values stand: the driver test then sees driver -1 and a buffer of 45 ms.
    services.shell.readAudioDriverSettings = [](int& driver, int& delayMs) {
      calls.push_back("settings");
      if (configured) {
        driver = 0;
        delayMs = 30;
      }
    };
    services.shell.rebuildProgrammeTree = [] { calls.push_back("programmes"); };
    services.windows.openEditor = [](int slot) { calls.push_back("editor " + std::to_string(slot)); };
    // A slot whose plug-in opened leaves two entries, "editor 6" from openEditor and then "editor
    // 6 open" from here. A slot without one leaves just "editor 6 none".
    services.windows.setEditorOpen = [](int slot, bool open) {
      calls.push_back("editor " + std::to_string(slot) + (open ? " open" : " none"));
    };
    services.windows.connectedJoysticks = [] { return joysticks; };
    services.windows.clearJoysticks = [] { calls.push_back("joysticks cleared"); };
    services.windows.openJoystick = [](int j) {
      calls.push_back("joystick " + std::to_string(j));
      // An index past the end of `joystickOpens` counts as a joystick that fails to open, so a
      // test that lists none gets no joystick.
      return j < static_cast<int>(joystickOpens.size()) && joystickOpens[j];
    };
    services.windows.reloadControlSurfaceLocked = [] { calls.push_back("surface"); };
    return services;
  }
};

class HardwareStartup : public MidiOutputTest {
 protected:
  HardwareStartup() {
    // The three inputs are devices 0, 1 and 2 in this order; the device numbers in the MIDI-in
    // cases below rely on it.
    for (const char* name : {"In 1", "In 2", "In 3"}) loopback->addDevice(platform::midi::Direction::input, name);
    writeTinySoundfont(font, {{0, 0}});
    Windows::calls.clear();
    Windows::joysticks = 0;
    Windows::joystickOpens.clear();
    Windows::configured = false;
    installNeighbours(Windows::installed());
    hardware().bassmidisf2 = font;
    // -1 asks for no device on a port, so a test starts with no MIDI input open unless it sets one
    // itself.
    hardware().midiInDevice = {-1, -1, -1, -1, -1, 0};
  }
  ~HardwareStartup() override {
    // The body of the destructor runs before the members are destroyed, so the ports close while
    // the solution, the font file and the offline audio still exist. The recording services are
    // replaced only after that, and `hardwareReady` is reset because it is global and would carry
    // over into the next test.
    closeAllPorts();
    installNeighbours(Neighbours{});
    hardwareReady = false;
  }
  static TavuMateriel& hardware() { return *currentSolution->hardware; }
  // What the MIDI-out device of `port` got, message by message.
  std::vector<std::vector<std::uint8_t>> bytesSentTo(int port) const {
    std::vector<std::vector<std::uint8_t>> messages;
    // The device number of a message is compared with a port number. That works only while a test
    // gives port n the device n, as the tests that call this do.
    for (const auto& message : loopback->sent())
      if (message.device == port) messages.push_back(message.bytes);
    return messages;
  }
  // Without the channel volumes that the port's opening sends.
  std::vector<std::vector<std::uint8_t>> startUpSends(int port) const {
    std::vector<std::vector<std::uint8_t>> messages = bytesSentTo(port);
    // Control change 7 is the channel volume, on whichever of the 16 channels: {0xB3, 7, 100} is
    // dropped, while {0xB3, 122, 0} stays because its controller differs. A system exclusive
    // message stays too, since its first byte masks to 0xF0.
    std::erase_if(messages, [](const std::vector<std::uint8_t>& m) { return (m[0] & 0xF0) == 0xB0 && m[1] == 7; });
    return messages;
  }
  // The calls of one kind, in order.
  static std::vector<std::string> callsStarting(const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& call : Windows::calls)
      if (call.rfind(prefix, 0) == 0) kept.push_back(call);
    return kept;
  }

  ScopedOfflineAudio audio;
  TempFolder folder;
  // Initialised from `folder`, so it has to stay declared after it; the constructor's body then
  // writes the SoundFont at this path.
  std::string font = folder.file("font.sf2");
  ScopedSolution solution;
};

TEST_F(HardwareStartup, EveryDeviceOpensInOrderAndEachOutputPortIsSetUp) {
  hardware().midiOutDevice[0] = 0;
  hardware().chanport[0][3] = 0;
  hardware().vsti[0] = "";
  ASSERT_TRUE(restartHardware());
  EXPECT_TRUE(hardwareReady);
  EXPECT_TRUE(synthOpen());
  EXPECT_NE(audioOutput().outputMixer, nullptr);
  EXPECT_TRUE(portAvailable(0));
  EXPECT_FALSE(portChannelEnabled[0][3]) << "the port's channels are set as it opens";
  // The whole list is compared, so order counts: the audio settings are read before anything
  // opens, effect slots 5 and 6 come before instrument slots 0 to 4, and the programme tree is
  // rebuilt last.
  EXPECT_EQ(Windows::calls, (std::vector<std::string>{"settings", "editor 5 none", "editor 6 none", "editor 0 none",
                                                      "editor 1 none", "editor 2 none", "editor 3 none",
                                                      "editor 4 none", "joysticks cleared", "programmes"}));
}

// The start-up's own sends, without what the engine's reload sends after it
// and before the end of its silence.
TEST_F(HardwareStartup, EachOpenedPortIsSentItsOwnSettingsAndThenAllPlay) {
  engineSteps().recompileScore = nullptr;
  engineSteps().resetEngineAfterReload = nullptr;
  currentSolution->user->finetune = 100;
  hardware().curves.insert(nullptr, -1)->y.fill(20);  // every velocity to 20
  struct Port {
    int port;
    std::uint8_t localOff, generalMidi, on;
    int fineTune;
    int programme;  // of the port's own tuning, on channel 2; -1 no tuning
  };
  // The rows differ so that each setting is seen both on and off: port 0 has local off without
  // General MIDI, port 1 the reverse, port 2 neither and no tuning. Port 3 asks for both and a
  // tuning, yet must receive nothing because it is off.
  const Port ports[] = {
      {0, 1, 0, 1, 20, 5},
      {1, 0, 1, 1, -300, 6},
      {2, 0, 0, 1, 0, -1},
      {3, 1, 1, 0, 0, 7},  // switched off: never opened
  };
  for (const Port& p : ports) {
    hardware().midiOutDevice[p.port] = p.port;
    hardware().localoff[p.port] = p.localOff;
    hardware().generalmidi[p.port] = p.generalMidi;
    hardware().porton[p.port] = p.on;
    hardware().finetune[p.port] = p.fineTune;
    if (p.programme < 0) continue;
    ProgrammeRecord* programme = insertProgrammeRecord(hardware().portTunings[p.port].listechantuning, nullptr, -1);
    programme->chan = 2;
    programme->prog = p.programme;
    // Both choices take 0, the place of the curve inserted above. If the start-up left that curve
    // in force on channel 2, the velocity of 100 played at the end would arrive as 20.
    programme->equalizer = programme->compressor = 0;
  }
  ASSERT_TRUE(restartHardware());

  using Bytes = std::vector<std::uint8_t>;
  for (const Port& p : ports) {
    SCOPED_TRACE(p.port);
    std::vector<Bytes> expected;
    // A port that is off keeps an empty list, so the comparison below also proves that not one
    // message reached its device.
    if (p.on) {
      if (p.localOff)
        for (int c = 0; c < 16; ++c) expected.push_back({std::uint8_t(0xB0 | c), 122, 0});
      // The universal system exclusive message General MIDI System On, addressed to all devices
      // (0x7F). It comes before the programme change, since a synthesiser that receives it resets
      // its programmes.
      if (p.generalMidi) expected.push_back({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
      if (p.programme >= 0) expected.push_back({0xC2, std::uint8_t(p.programme)});
      // The tuning is a 14-bit value centred on 8192, and the user's 100 adds to the port's own.
      // Port 0 gives 8192 + 100 + 20 = 8312, sent as 64 and 120; port 1 gives 7992, sent as 62 and
      // 56.
      const int fine = 8192 + 100 + p.fineTune;
      for (int c = 0; c < 16; ++c)
        for (Bytes rpn : {Bytes{0x65, 0}, Bytes{0x64, 1}, Bytes{0x06, std::uint8_t(fine / 128)},
                          Bytes{0x26, std::uint8_t(fine % 128)}})
          expected.push_back({std::uint8_t(0xB0 | c), rpn[0], rpn[1]});
    }
    EXPECT_EQ(startUpSends(p.port), expected);
  }

  // The tunings' programmes left only their own port unmuted and chose
  // curves for channel 2: a key played now sounds on every port, as played.
  loopback->clearSent();
  // The event is dispatched on the test's own thread, so the test takes the engine mutex around it
  // itself.
  lockEngineMutex();
  dispatchPerformanceEvent({EngineEvent::press, 60, 100, 2});
  unlockEngineMutex();
  for (const Port& p : ports) {
    const std::vector<Bytes> played = p.on ? std::vector<Bytes>{{0x92, 60, 100}} : std::vector<Bytes>{};
    EXPECT_EQ(bytesSentTo(p.port), played) << p.port;
  }
}

TEST_F(HardwareStartup, TheClockTakesTheDocumentsPeriod) {
  tavuTimer clock;
  tavuTimer* before = clockThread.exchange(&clock);
  hardware().clockresolution = 3;
  // A failure is only noted here, not fatal: leaving the test early would skip the last line and
  // leave `clockThread` pointing at a local clock that no longer exists.
  EXPECT_TRUE(restartHardware());
  EXPECT_EQ(clock.clockPeriod(), 3);
  clockThread = before;
}

// The running minima and maxima of the processors start again from
// nothing: a rise after the start-up is a rise from 0.
TEST_F(HardwareStartup, TheProcessorsRunningStateStartsAfresh) {
  auto restart = [&] {
    ASSERT_TRUE(restartHardware());
    fake->advance(500);  // the start-up silence, before which no input counts
  };
  restart();
  ProcessorRecord tracker;
  tracker.pitchminmax = 60;
  auto notesInjected = [&](std::initializer_list<int> values) {
    // Messages left over from the restart or from the previous call are thrown away first, so the
    // count covers these values alone.
    drainGuiMessages();
    for (int v : values) applyProcessor(makeMidiMsg(0xB0, 1, v), tracker, 0);
    int notes = 0;
    for (const GuiMessage& shown : drainGuiMessages()) notes += shown.code == GUI_MIDI_IN && shown.kind == kindNoteOn;
    // What the processor injected is still waiting in the input ring. It is discarded here so that
    // the next call starts with nothing pending.
    popMidiInEntries(static_cast<int>(midiInRing.pendingEntries()));
    return notes;
  };
  ASSERT_EQ(notesInjected({10, 20, 30, 40, 50, 60}), 1);
  restart();
  // The same tracker goes on after having climbed to 60. Had its running state survived the
  // restart, 10 would be no rise and would inject no note.
  EXPECT_EQ(notesInjected({10}), 1);
}

TEST_F(HardwareStartup, TheAudioDriverComesFromTheConfigurationWhenTheDocumentLeavesItThere) {
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured);
    Windows::configured = configured;
    ASSERT_TRUE(restartHardware());
    EXPECT_EQ(hardware().asioDriverInUse, configured ? 0 : -1);
    platform::sound::DeviceRequest request = audio.offline->lastRequest();
    EXPECT_EQ(request.role,
              configured ? platform::sound::DeviceRole::lowLatency : platform::sound::DeviceRole::systemDefault);
    // The low-latency request carries a buffer of 0 although the configuration gave 30 ms, so that
    // delay does not reach the device request in either case.
    EXPECT_EQ(request.bufferMs, configured ? 0 : 45);
  }
}

// What the hardware page names under "(default)": the device opened for a
// document that leaves the choice to the configuration, and no other.
TEST_F(HardwareStartup, TheDefaultDeviceInUseIsTheOneOpenedForTheDefaultChoice) {
  struct Case {
    const char* name;
    int stored;
    bool configured;
    const char* inUse;
  };
  const Case cases[] = {
      {"the system's default device", kAnyFreeDevice, false, "Default"},
      {"the configuration's low-latency device", kAnyFreeDevice, true, "Studio"},
      {"a device the document names", 0, false, ""},
  };
  // All rows share one engine, and the last follows one that had a default device in use: its
  // empty name shows that the earlier name does not linger.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hardware().bassasio = c.stored;
    Windows::configured = c.configured;
    ASSERT_TRUE(restartHardware());
    ASSERT_NE(audioOutput().device, nullptr);
    EXPECT_EQ(defaultAudioDeviceInUse(), c.inUse);
  }
  // The last row left the configuration empty, so this start opens the system's default device
  // again; the name has to go when the audio closes, not at the next start.
  hardware().bassasio = kAnyFreeDevice;
  ASSERT_TRUE(restartHardware());
  closeAudio();
  EXPECT_EQ(defaultAudioDeviceInUse(), "") << "closed";
}

TEST_F(HardwareStartup, MidiInPortsTakeFreeDevicesAndAMissingOneFailsAlone) {
  struct Case {
    const char* what;
    // For each port, -2 asks for any free device, -1 for none, and 0 or more names a device.
    std::array<int, 5> wanted;
    int heldElsewhere;  // a device another program holds; -1 none
    std::array<int, 5> opened;
    bool ready;
  };
  // In the second row port 0 names device 2, so the two searches get 0 and 1. In the last row
  // device 0 is held elsewhere: port 0's search picks it, fails and stays at -1 without trying
  // device 1, which goes to port 1.
  const Case cases[] = {
      {"two on any free device take the lowest", {-2, -2, -1, -1, -1}, -1, {0, 1, -1, -1, -1}, true},
      {"a named one is skipped by the search", {2, -2, -2, -1, -1}, -1, {2, 0, 1, -1, -1}, true},
      {"a device already taken fails", {-2, 0, -1, -1, -1}, -1, {0, -1, -1, -1, -1}, false},
      {"a device not installed fails alone", {7, -2, -1, -1, -1}, -1, {-1, 0, -1, -1, -1}, false},
      {"a device number past any machine's", {64, 1000, -2, -1, -1}, -1, {-1, -1, 0, -1, -1}, false},
      {"no free device left: nothing, no failure", {-2, -2, -2, -2, -1}, -1, {0, 1, 2, -1, -1}, true},
      {"a named device that fails is not searched again", {0, -2, -1, -1, -1}, 0, {-1, 1, -1, -1, -1}, false},
      {"nor is a free one that fails", {-2, -2, -1, -1, -1}, 0, {-1, 1, -1, -1, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::copy(c.wanted.begin(), c.wanted.end(), hardware().midiInDevice.begin());
    // The state of every device is set in each row, which also releases the one that an earlier
    // row held.
    for (int device = 0; device < 3; ++device)
      loopback->setAllocatedElsewhere(platform::midi::Direction::input, device, device == c.heldElsewhere);
    EXPECT_EQ(restartHardware(), c.ready);
    for (int port = 0; port < 5; ++port) EXPECT_EQ(hardware().midiInOpened[port], c.opened[port]) << port;
    EXPECT_TRUE(synthOpen()) << "the rest starts";
  }
}

TEST_F(HardwareStartup, JoysticksOpenTwoAtMostAndExcuseAMissingMouseStick) {
  struct Case {
    const char* what;
    int connected;
    std::vector<bool> opens;
    std::vector<int> axes;  // joyType entries set
    std::vector<std::string> calls;
    bool ready;
  };
  // A first joystick that does not open is excused while axes 0 and 1 alone are set; with axis 2
  // set the same absence fails the start. A second joystick that does not open fails it too.
  const Case cases[] = {
      {"three connected, two opened", 3, {true, true, true}, {0, 6}, {"joystick 0", "joystick 1"}, true},
      {"nothing configured: none opened", 2, {true, true}, {}, {}, true},
      {"the first absent with only X and Y", 1, {false}, {0, 1}, {"joystick 0"}, true},
      {"the first absent with Z", 1, {false}, {0, 2}, {"joystick 0"}, false},
      {"the second absent", 2, {true, false}, {0, 6}, {"joystick 0", "joystick 1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The constructor clears the record once per test, not once per row, so each row has to start
    // its own.
    Windows::calls.clear();
    Windows::joysticks = c.connected;
    Windows::joystickOpens = c.opens;
    hardware().joyType.fill(-1);
    for (int axis : c.axes) hardware().joyType[axis] = 1;
    LogCapture log;
    EXPECT_EQ(restartHardware(), c.ready);
    EXPECT_EQ(callsStarting("joystick "), c.calls);
    EXPECT_EQ(log.count(wxLOG_Error, "Erreur ouverture joystick"), c.ready ? 0 : 1);
  }
}

TEST_F(HardwareStartup, AMachineWithoutMidiSystemIsToldAtEachStart) {
  const char* kNoMidi = "Aucun systeme MIDI";
  // The closing false shows that the message stops once a MIDI system is back, and it leaves the
  // flag cleared for later tests.
  for (bool missing : {false, true, false}) {
    SCOPED_TRACE(missing);
    setMidiSystemMissing(missing);
    LogCapture log;
    restartHardware();
    EXPECT_EQ(log.count(wxLOG_Error, kNoMidi), missing ? 1 : 0);
  }
}

TEST_F(HardwareStartup, WithoutAudioOutputTheSynthesiserAndThePlugInsFailToo) {
  hardware().bassasio = 5;  // no such low-latency device
  hardware().vsti[0] = SORV_TINY_INSTRUMENT;
  LogCapture log;
  EXPECT_FALSE(restartHardware());
  EXPECT_FALSE(synthOpen());
  // One failure, one line: what needs the output does not tell it again.
  EXPECT_EQ(log.count(wxLOG_Error, "Bass Asio : Echec Initialisation du port 5"), 1);
  EXPECT_EQ(log.count(wxLOG_Error, ""), 1);
  // The slot is told that it has no editor, although its plug-in was never opened; no "editor 0"
  // call to open one may appear.
  EXPECT_EQ(callsStarting("editor 0"), std::vector<std::string>{"editor 0 none"});
}

TEST_F(HardwareStartup, PlugInsOpenWithTheirEditorsAndTheirPortsSetUp) {
  hardware().vsti[1] = SORV_TINY_INSTRUMENT;
  hardware().vstdelayon[1] = 0;
  hardware().vsteout = SORV_TINY_EFFECT;
  hardware().chanport[8][5] = 0;
  ASSERT_TRUE(restartHardware());
  // Instrument slot 1 plays on port 8, the second of the plug-in ports, so its channel settings
  // are those of `chanport[8]`.
  EXPECT_TRUE(portAvailable(8));
  EXPECT_FALSE(portChannelEnabled[8][5]);
  EXPECT_EQ(callsStarting("editor"),
            (std::vector<std::string>{"editor 5 none", "editor 6", "editor 6 open", "editor 0 none", "editor 1",
                                      "editor 1 open", "editor 2 none", "editor 3 none", "editor 4 none"}));
}

// After a run that did not end cleanly: one start leaves every plug-in the
// document names closed (a port that is off names none), says which, and
// keeps them in the document for the starts after it.
TEST_F(HardwareStartup, AfterAnUncleanRunOneStartLeavesThePlugInsClosedAndNamesThem) {
  const std::string instrument = SORV_TINY_INSTRUMENT, effect = SORV_TINY_EFFECT;
  hardware().vsti[1] = instrument;
  hardware().vstdelayon[1] = 0;
  hardware().vsti[3] = instrument;
  hardware().porton[kFirstVstPort + 3] = 0;
  hardware().vsteout = effect;
  // The request holds for one start: the restart below uses it up, and the one at the end of the
  // test opens the plug-ins as usual.
  skipVstPluginsAtNextStart();
  {
    LogCapture log;
    EXPECT_TRUE(restartHardware()) << "a skip is no failure";
    EXPECT_EQ(vstHandleOfSlot(1), nullptr);
    EXPECT_EQ(vstHandleOfSlot(kOutputVstEffectSlot), nullptr);
    EXPECT_FALSE(portAvailable(kFirstVstPort + 1));
    // The effect comes first, in the order the slots open. The full stop right after a single
    // instrument shows that slot 3, whose port is off, added no second mention of the same file.
    EXPECT_EQ(log.count(wxLOG_Warning, "ces plug-ins n'ont pas ete ouverts : " + effect + ", " + instrument + ". "), 1);
    EXPECT_EQ(log.count(wxLOG_Warning, "les ouvre de nouveau, de meme que le prochain demarrage"), 1);
    EXPECT_EQ(log.count(wxLOG_Error, ""), 0);
  }
  EXPECT_EQ(callsStarting("editor"),
            (std::vector<std::string>{"editor 5 none", "editor 6 none", "editor 0 none", "editor 1 none",
                                      "editor 2 none", "editor 3 none", "editor 4 none"}));
  EXPECT_EQ(hardware().vsti[1], instrument);
  EXPECT_EQ(hardware().vsteout, effect);

  LogCapture log;
  ASSERT_TRUE(restartHardware());
  EXPECT_NE(vstHandleOfSlot(1), nullptr);
  EXPECT_NE(vstHandleOfSlot(kOutputVstEffectSlot), nullptr);
  EXPECT_TRUE(portAvailable(kFirstVstPort + 1));
  EXPECT_EQ(log.count(wxLOG_Warning, ""), 0) << "told once";
}

// Once the application asks for it, a start opens only the plug-in files
// the user allowed, however the document spells them, and keeps the others
// for the question; what it allows later opens at the next start.
TEST_F(HardwareStartup, OnlyAllowedPlugInsOpen) {
  const std::filesystem::path instrument = SORV_TINY_INSTRUMENT, effect = SORV_TINY_EFFECT;
  // The added "." makes this path differ from the allowed one as text while it still names the
  // same file, so a plain comparison of strings would refuse it.
  hardware().vsti[1] = (instrument.parent_path() / "." / instrument.filename()).string();
  hardware().vstdelayon[1] = 0;
  hardware().vsteout = effect.string();
  requireAllowedPlugins(std::vector<std::string>{instrument.string()});
  LogCapture log;
  EXPECT_TRUE(restartHardware()) << "a plug-in not allowed is no failure";
  EXPECT_NE(vstHandleOfSlot(1), nullptr);
  EXPECT_EQ(vstHandleOfSlot(kOutputVstEffectSlot), nullptr);
  // Taking the list empties it, which is why the second call returns nothing.
  EXPECT_EQ(takeRefusedPlugins(), std::vector<std::string>{effect.string()});
  EXPECT_EQ(takeRefusedPlugins(), std::vector<std::string>{}) << "each once";
  EXPECT_EQ(log.count(wxLOG_Error, ""), 0);

  allowPlugin(effect.string());
  ASSERT_TRUE(restartHardware());
  EXPECT_NE(vstHandleOfSlot(kOutputVstEffectSlot), nullptr);
  EXPECT_EQ(takeRefusedPlugins(), std::vector<std::string>{});
  // Giving no list ends the restriction, so that tests run after this one can open their plug-ins.
  requireAllowedPlugins(std::nullopt);
}

TEST_F(HardwareStartup, WithoutHarmonicsTheDocumentKeepsItsLevel) {
  hardware().hqsf2 = 0;
  hardware().bassvolsustain = 70;
  ASSERT_TRUE(restartHardware());
  EXPECT_EQ(sustainHarmonicsVolume[0], 0);
  EXPECT_EQ(hardware().bassvolsustain, 70) << "the next save writes it back";
  // The level of 70 was kept in the document while the engine's was 0, so switching the harmonics
  // on is enough to bring it back.
  hardware().hqsf2 = 1;
  ASSERT_TRUE(restartHardware());
  EXPECT_EQ(sustainHarmonicsVolume[0], 70);
}

TEST_F(HardwareStartup, AFailedReloadLeavesTheRunningDevices) {
  ASSERT_TRUE(restartHardware());
  ASSERT_TRUE(restartHardware()) << "twice in a row";
  currentSolution->filehardware = folder.file("missing.tvm");
  LogCapture log;
  EXPECT_FALSE(loadHardwareLocked(currentSolution->filehardware));
  EXPECT_TRUE(hardwareReady);
  EXPECT_TRUE(synthOpen());
}
// The documents a new user starts from: a key of the first keyboard plays
// once on the synthesiser, not once more through the thru echo.
TEST_F(HardwareStartup, TheDefaultDocumentsPlayAKeyOnceOnTheSynthesiser) {
  ASSERT_TRUE(fillUserDataFolder(folder.file("data"), SORV_RESOURCES));
  ASSERT_TRUE(loadUserLocked(folder.file("data/default.tvu")));
  ASSERT_TRUE(loadTranslatorLocked(folder.file("data/default.tvt")));
  currentSolution->filehardware = folder.file("data/default.tvm");
  // Loading the hardware document starts the devices by itself: the synthesiser is open below
  // without a call to restartHardware.
  ASSERT_TRUE(loadHardwareLocked(currentSolution->filehardware));
  EXPECT_EQ(hardware().bassmidisf2, "") << "the General MIDI font by default";
  ASSERT_TRUE(synthOpen());
  // Static, so the lambda below can use it without a capture; it is cleared at once because it
  // would keep its messages if the test were repeated.
  static std::vector<MidiMsg> synthesiser;
  synthesiser.clear();
  // Installed after the load, so what the start-up sends is not recorded. Each message is still
  // passed on to the real function, whose result goes back to the caller.
  engineSteps().sendToAudioPort = [](MidiMsg msg, int port) {
    if (port == kSynthPort) synthesiser.push_back(msg);
    return ::sendToAudioPort(msg, port);
  };
  fake->advance(500);  // the start-up silence
  const int keyboard = hardware().midiInOpened[0];
  ASSERT_GE(keyboard, 0);
  for (std::vector<std::uint8_t> bytes : {std::vector<std::uint8_t>{0x90, 60, 100}, {0x80, 60, 0}}) {
    loopback->injectNow(keyboard, bytes);
    // The number of entries is read once, before the loop, so anything added to the ring during a
    // dispatch is not handled in this pass. An entry that yields no event still uses up its turn.
    for (std::uint32_t n = midiInRing.pendingEntries(); n > 0; --n) {
      EngineEvent event;
      MidiMsg msg;
      if (!popMidiInEvent(event, msg)) continue;
      lockEngineMutex();
      dispatchPerformanceEvent(event);
      unlockEngineMutex();
    }
    run(50);
  }
  int noteOns = 0, noteOffs = 0;
  for (MidiMsg msg : synthesiser) {
    noteOns += isNoteOnMsg(msg) && midiMsgData1(msg) == 60;
    noteOffs += isNoteOffMsg(msg) && midiMsgData1(msg) == 60;
  }
  // A second note-on would be the thru echo doubling the key. Note-offs need only reach one, since
  // a repeated release does not sound the note again.
  EXPECT_EQ(noteOns, 1);
  EXPECT_GE(noteOffs, 1);
}
}  // namespace

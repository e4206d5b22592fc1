#pragma once
// The binary interface between a host and a plug-in library, as 64-bit Linux
// lays it out: the library exports an entry point that takes the host's
// callback and returns an effect; everything else goes through the effect's
// dispatcher and the host's callback, with opcodes. Only what we use is
// declared; the layouts are checked below, since a plug-in built elsewhere
// reads them by offset.

#include <cstddef>
#include <cstdint>

namespace platform::plugins::abi {

// Four characters packed the way the interface packs its tags and IDs: the
// first one in the highest byte.
constexpr std::int32_t fourCharacters(const char (&text)[5]) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])));
}

constexpr std::int32_t kEffectMagic = fourCharacters("VstP");
constexpr std::int32_t kHostVersion = 2400;

struct Effect;

using HostCallback = std::intptr_t (*)(Effect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void* ptr, float opt);
using Dispatcher = std::intptr_t (*)(Effect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                     void* ptr, float opt);
using ProcessFunction = void (*)(Effect* effect, float** inputs, float** outputs, std::int32_t frames);
using SetParameterFunction = void (*)(Effect* effect, std::int32_t index, float value);
using GetParameterFunction = float (*)(Effect* effect, std::int32_t index);
using ProcessDoubleFunction = void (*)(Effect* effect, double** inputs, double** outputs, std::int32_t frames);
// The exported entry point, named kEntryPoint (older libraries: kOldEntryPoint).
using EntryPoint = Effect* (*)(HostCallback host);
constexpr const char* kEntryPoint = "VSTPluginMain";
constexpr const char* kOldEntryPoint = "main";

struct Effect {
  std::int32_t magic;
  Dispatcher dispatcher;
  // Accumulates into the outputs; only for plug-ins that cannot replace.
  ProcessFunction process;
  SetParameterFunction setParameter;
  GetParameterFunction getParameter;
  std::int32_t numPrograms;
  std::int32_t numParams;
  std::int32_t numInputs;
  std::int32_t numOutputs;
  std::int32_t flags;
  std::intptr_t reserved1;
  std::intptr_t reserved2;
  std::int32_t initialDelay;
  std::int32_t realQualities;
  std::int32_t offQualities;
  float ioRatio;
  void* object;  // the plug-in's own
  void* user;    // the host's own
  std::int32_t uniqueId;
  std::int32_t version;
  ProcessFunction processReplacing;
  ProcessDoubleFunction processDoubleReplacing;
  char future[56];
};

static_assert(offsetof(Effect, dispatcher) == 8);
static_assert(offsetof(Effect, numPrograms) == 40);
static_assert(offsetof(Effect, flags) == 56);
static_assert(offsetof(Effect, initialDelay) == 80);
static_assert(offsetof(Effect, object) == 96);
static_assert(offsetof(Effect, uniqueId) == 112);
static_assert(offsetof(Effect, processReplacing) == 120);
static_assert(sizeof(Effect) == 192);

enum EffectFlags : std::int32_t {
  kFlagHasEditor = 1 << 0,
  kFlagCanReplacing = 1 << 4,
  kFlagProgramChunks = 1 << 5,
  kFlagIsSynth = 1 << 8,
};

// Host to plug-in, through Effect::dispatcher.
enum EffectOpcode : std::int32_t {
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,  // value: the index
  effGetProgram = 3,
  effSetProgramName = 4,  // ptr: the name, kMaxProgramNameLength characters at most
  effGetProgramName = 5,  // ptr: room for the name
  effGetParamName = 8,    // ptr: room for kMaxParameterNameLength characters
  effSetSampleRate = 10,  // opt: the rate
  effSetBlockSize = 11,   // value: the largest block
  effMainsChanged = 12,   // value: 1 to resume, 0 to suspend
  effEditGetRect = 13,    // ptr: an EditorRect** the plug-in points at its rectangle
  effEditOpen = 14,       // ptr: the parent window (an X11 window id)
  effEditClose = 15,
  effGetChunk = 23,       // index: 1 the program, 0 the bank; ptr: a void** it points at its data; returns the size
  effSetChunk = 24,       // index: as effGetChunk; value: the size; ptr: the data
  effProcessEvents = 25,  // ptr: an Events
  effGetEffectName = 45,  // ptr: room for kMaxEffectNameLength characters
  effStartProcess = 71,
  effStopProcess = 72,
};

// Plug-in to host, through the HostCallback.
enum HostOpcode : std::int32_t {
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterGetTime = 7,  // a time info, or null when the host keeps no time
  audioMasterGetSampleRate = 16,
  audioMasterGetBlockSize = 17,
  audioMasterGetCurrentProcessLevel = 23,
};

enum ProcessLevel : std::int32_t {
  kProcessLevelUser = 1,      // a control or GUI thread
  kProcessLevelRealtime = 2,  // the render thread
};

constexpr int kMaxProgramNameLength = 24;
constexpr int kMaxParameterNameLength = 8;
constexpr int kMaxEffectNameLength = 32;

constexpr std::int32_t kMidiEventType = 1;

// A generic event; a MIDI event has the same size and a layout of its own.
struct Event {
  std::int32_t type;
  std::int32_t byteSize;
  std::int32_t deltaFrames;  // from the start of the block the events come with
  std::int32_t flags;
  char data[16];
};

struct MidiEvent {
  std::int32_t type;  // kMidiEventType
  std::int32_t byteSize;
  std::int32_t deltaFrames;
  std::int32_t flags;
  std::int32_t noteLength;
  std::int32_t noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};
static_assert(sizeof(Event) == 32 && sizeof(MidiEvent) == 32);

// The list the host passes with effProcessEvents. The interface leaves the
// length of `events` open: a host declares as many as it sends, a plug-in
// reads `numEvents` of them through EventList<1>.
template <int Capacity>
struct EventList {
  std::int32_t numEvents;
  std::intptr_t reserved;
  Event* events[Capacity];
};
static_assert(offsetof(EventList<1>, events) == 16);

struct EditorRect {
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};

}  // namespace platform::plugins::abi

#pragma once
// What the tiny test plug-ins let a test see besides the plug-in interface:
// plain C functions each library exports, looked up with dlsym on a handle
// of the same file (dlopen of its path while the plug-in is loaded).

#include <cstdint>

// One event the tiny instrument got: its offset into the block and the MIDI
// message, packed as Plugin::queueMidi takes it (status in bits 0-7, data 1
// in 8-15, data 2 in 16-23).
struct TinyEvent {
  int deltaFrames;
  std::uint32_t message;
};

// Both libraries: how many times a call into one of their instances (its
// dispatcher, parameter functions or block) began while another call into
// the same instance was under way on another thread. Any other thread.
using TinyPluginOverlaps = int (*)();
inline constexpr char kTinyPluginOverlaps[] = "tinyPluginOverlaps";

// Both libraries: calls of the kinds held wait in the plug-in until let go
// (tinyPluginHold(0)), so that a test can call in while one is under way;
// and how many calls wait. Any thread.
enum TinyHeldKinds : int {
  kTinyHoldParameterSets = 1,
  kTinyHoldBlocks = 2,
};
using TinyPluginHold = void (*)(int kinds);
inline constexpr char kTinyPluginHold[] = "tinyPluginHold";
using TinyPluginHeldCalls = int (*)();
inline constexpr char kTinyPluginHeldCalls[] = "tinyPluginHeldCalls";

// Both libraries: faults of the kinds given, in every instance until taken
// back (tinyPluginFault(0)), that show how the host stands a plug-in gone
// wrong. Any thread.
enum TinyFaultKinds : int {
  kTinyThrowInBlocks = 1,      // a block throws
  kTinyThrowInDispatcher = 2,  // the dispatcher throws, on every opcode but the close
  kTinyNonFiniteOutput = 4,    // a block gives NaN, infinities and 1e30 in turn
  kTinyCrashInBlocks = 8,      // a block brings the process down
};
using TinyPluginFault = void (*)(int kinds);
inline constexpr char kTinyPluginFault[] = "tinyPluginFault";

// Both libraries: the `block`-th block of any instance after this call (1:
// the next one) and every block after it sleeps in the plug-in, as one that
// hangs for good would, until called again with 0; it then returns having
// rendered nothing. Any thread.
using TinyPluginHangFrom = void (*)(int block);
inline constexpr char kTinyPluginHangFrom[] = "tinyPluginHangFrom";

// Both libraries: what the host's callback answered the instance that asked
// last, each where a plug-in asks it; -1 before anyone asked. Any thread.
struct TinyHostAnswers {
  std::intptr_t version;        // asked from the entry point, before the host has the effect
  std::intptr_t sampleRate;     // likewise
  std::intptr_t blockSize;      // asked when opened
  std::intptr_t unknownOpcode;  // an opcode no host knows, asked when opened
  std::intptr_t levelOutside;   // the process level, asked when resumed or suspended
  std::intptr_t levelInBlock;   // the process level, asked in a block
  std::intptr_t timeInfo;       // the time info's address, asked in a block
};
using TinyPluginHostAnswers = void (*)(TinyHostAnswers* answers);
inline constexpr char kTinyPluginHostAnswers[] = "tinyPluginHostAnswers";

// The tiny instrument: the events that came with the block it processed
// last (of whichever instance processed last; 1024 at most). Copies up to
// `capacity` of them into `events` and returns how many came. On the thread
// that processes, between blocks.
using TinyInstrumentLastEvents = int (*)(TinyEvent* events, int capacity);
inline constexpr char kTinyInstrumentLastEvents[] = "tinyInstrumentLastEvents";

// The tiny instrument: the size, in pixels, that every instance's editor
// reports and opens at from now on (200 x 100 until set). An editor of
// 0 x 0 reports no size and opens a window of one pixel. Any thread.
using TinyInstrumentEditorSize = void (*)(int width, int height);
inline constexpr char kTinyInstrumentEditorSize[] = "tinyInstrumentEditorSize";

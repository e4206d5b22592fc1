#pragma once
// The program-wide engine mutexes and the engine lock pair. One order binds
// every thread: engine, score, processor, pending-note table, delayed-send
// table, and last the leaves (the rings and the log), which hold nothing
// else. All are recursive.

#include "engine/ordered_mutex.h"

extern OrderedMutex engineMutex;     // the loaded documents and the interpreter
extern OrderedMutex scoreMutex;      // the compiled score and voice positions
extern OrderedMutex processorMutex;  // the MIDI processor lists
extern OrderedMutex logMutex;        // status and log texts (a leaf)

void lockEngineMutex();
void unlockEngineMutex();
void lockScoreMutex();
void unlockScoreMutex();
void lockProcessorMutex();
void unlockProcessorMutex();
void lockLogMutex();
void unlockLogMutex();

// Brackets every change of the loaded documents made outside the engine
// thread: takes the engine, score and processor mutexes in this order.
void lockEngine();
// On the thread that called lockEngine: recompiles the score when asked,
// resets the engine after a reload or else realigns the score voices, marks
// the engine ready, then releases the three mutexes.
void unlockEngine(bool recompile, bool reload);

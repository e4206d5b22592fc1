#include "engine/event_thread.h"

#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/midi/midi_in_ring.h"

bool tavuThread::run() { return thread_.run(&tavuThread::Entry); }

void tavuThread::stop() {
  if (!running()) return thread_.join();
  requestStop();
  pushMidiInEvent(0);
  thread_.join();
}

void tavuThread::Entry(const platform::StopFlag& stop) {
  while (!stop.requested()) {
    EngineEvent event;
    MidiMsg msg;
    if (!popMidiInEvent(event, msg)) continue;
    auto dispatch = engineSteps().dispatchPerformanceEvent;
    if (!dispatch) continue;
    lockEngineMutex();
    dispatch(event);
    unlockEngineMutex();
  }
}

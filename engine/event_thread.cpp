#include "engine/event_thread.h"

#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/midi/midi_in_ring.h"
#include "platform/midi/midi_ports.h"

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
    // What the gesture plays answers its input: a timing backend keeps the
    // time the hand-over to this thread took out of the note's delay.
    platform::midi::AnswerScope answering(event.arrivedUs);
    lockEngineMutex();
    dispatch(event);
    unlockEngineMutex();
  }
}

/*
 * Runs a loop that sleeps one period, then does one cycle of work. The state is reset on the
 * thread itself before the first sleep, so the cycle counter needs no lock. Each cycle does the
 * output's timed work first, then polls the joysticks under the engine mutex.
 */
#include "engine/clock_thread.h"

#include <algorithm>

#include "engine/engine_locks.h"
#include "engine/engine_steps.h"
#include "engine/midi/delayed_send_table.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/midi/midi_clock_output.h"
#include "engine/midi/midi_in_ring.h"
#include "engine/midi/output_dispatch.h"
#include "engine/neighbours.h"

Published<tavuTimer> clockThread;

namespace {
int clockCycleCounter = 0;  // clock thread only
}

bool tavuTimer::run() {
  return thread_.run([this](const platform::StopFlag& stop) { Entry(stop); });
}

void tavuTimer::Entry(const platform::StopFlag& stop) {
  initClockState();
  for (;;) {
    // A period below 1 ms would spin a real-time thread on its core.
    platform::sleepMs(static_cast<std::uint32_t>(std::max(1, clockPeriod())), &stop);
    // Tested after the sleep, so a stop requested during it runs no further cycle.
    if (stop.requested()) return;
    runClockCycle();
  }
}

void initClockState() {
  resetMidiClockOutput();
  clockCycleCounter = 0;
  delayedSendTable.clear();
}

void runClockCycle() {
  timerTick();
  if (controlSurfaceExists()) clockTickJoysticks();
}

void timerTick() {
  processTimerTick();
  // Counting from 0, the first wake comes on tick 42; restarting at 1 puts each later one 41 ticks
  // on, about 410 ms at the default 10 ms period.
  if (clockCycleCounter >= kWakeCycles) {
    wakeConsumers();
    clockCycleCounter = 1;
  } else {
    ++clockCycleCounter;
  }
}

void clockTickJoysticks() {
  const WindowServices& windows = neighbours().windows;
  lockEngineMutex();
  if (windows.pollJoysticks) windows.pollJoysticks();
  if (windows.clearJoystickResend) windows.clearJoystickResend();
  unlockEngineMutex();
}

void wakeConsumers() {
  wakeFrame();
  pushGuiMessage(0, GUI_TICK, -1, -1);
  pushMidiInEvent(0);
}

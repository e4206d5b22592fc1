#pragma once
// What a termination signal does before the program ends: no note left
// sounding, the configuration stored by the GUI thread while the signal's
// thread waits, the devices and recordings closed.

#include <chrono>

// From any thread but the GUI's: has the main window store the
// configuration, and waits for it at most `limit`, so that a GUI thread that
// is stuck keeps the signal's end bounded. True once it is stored.
bool storeConfigurationBeforeTermination(std::chrono::milliseconds limit);

// The signal's thread, once: everything above, within the signal's time.
void endOnTerminationSignal();

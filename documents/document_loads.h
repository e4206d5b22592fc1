#pragma once
// Loads of the solution's documents from the GUI thread while the engine
// plays. The file is read and parsed first, with the engine still running;
// only then is the engine paused (MIDI input waits in its ring) to install
// the new record, and resumed with the score recompiled and the engine
// reset, whether the load succeeded or not. The solution root takes the
// file's name only when its load succeeded, so a failed load leaves the
// next save writing to the file the document came from.

#include <string>

// Each returns whether the document was loaded; the reason of a failure is
// logged. An empty path loads a default document.
bool loadTranslatorLocked(const std::string& path);
// Also asks the main window to rebuild the score tree. The new score is
// filled before the engine pauses and the old one freed after it resumed;
// a file read over the current score takes all of it but its systems in a
// short pause of its own, and the systems move in unchanged.
bool loadScoreLocked(const std::string& path);
// Replaces the score by one imported from a standard MIDI file, and asks
// for the score tree too; the root's score file name is the caller's.
bool importMidiFileLocked(const std::string& path);
bool loadUserLocked(const std::string& path);
// Reads the hardware document and starts the devices it names, in one
// engine lock; a failed read leaves the running devices. True when the
// document was read, every device it names was found and every step of the
// start-up succeeded.
bool loadHardwareLocked(const std::string& path);
// Replaces the solution root by one naming the solution's four documents,
// each still a default document until loaded.
bool loadSolutionLocked(const std::string& path);

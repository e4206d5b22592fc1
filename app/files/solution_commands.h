#pragma once
// The whole solution: its question before a replace, its loads and opens,
// and the MIDI import.

#include <wx/string.h>

#include <string>

class tavuDurmelin;

// The question before the whole solution is replaced; false stops.
bool saveSolutionBeforeReplacing(tavuDurmelin& frame);
// Replaces the root by the solution the main window's solution file names,
// then loads its four documents; false when the solution file could not be
// read.
bool loadSolutionDocument(tavuDurmelin& frame);
// Reads the solution at `path`: one that cannot be read leaves the current
// one its name.
bool readSolutionFile(tavuDurmelin& frame, const wxString& path);
// The same for the open command: the file goes to the top of the recent
// list once read.
bool openSolutionFile(tavuDurmelin& frame, const wxString& path);
// A standard MIDI file becomes the score, named after it with ".tvp".
void importMidiFile(tavuDurmelin& frame, const std::string& midiPath);

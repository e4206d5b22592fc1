#pragma once
// The solution document (.tvs): the four document files a performance setup
// is made of, always as plain XML.

#include <memory>
#include <string>

#include "engine/solution.h"

class wxXmlNode;

// Appends the `solution` element naming the root's four files, each stored
// for `documentFolder`; a file with no name has an empty `file`. Nothing for
// no root.
void writeSolution(wxXmlNode* parent, const TavuSolution* root, const std::string& documentFolder);

// Writes the loaded solution's file names to `path`, replacing the old file
// only once the new one is complete. False, with the reason logged, when
// there is no solution or the save failed. Runs on the GUI thread.
bool saveSolutionXml(const std::string& path);

// A new root, not installed, holding the four file names that `path` names:
// each made absolute against the solution's folder, empty for a file that is
// not there (its stored text kept for the next save), and the default
// document of the folder for a file the solution leaves out. An empty path
// gives a fresh root; null, with the reason logged, when the file cannot be
// read. Needs no lock.
std::unique_ptr<TavuSolution> readSolutionFile(const std::string& path);
// Installs `root` in place of the current root, which is then freed; nothing
// for no root. Runs on the GUI thread inside the engine lock pair.
void installSolution(std::unique_ptr<TavuSolution> root);
// Both; false, with the current root kept, when the file cannot be read.
bool loadSolutionXml(const std::string& path);

#pragma once
// The configuration store: what the program remembers between runs outside
// the documents (layout, last documents, language, first-run flags, the
// default audio driver). GUI thread only.

#include <wx/confbase.h>
#include <wx/gdicmn.h>

#include <memory>
#include <string>
#include <vector>

// The user's file in the XDG configuration folder, over a machine-wide one;
// a save leaves the old file whole until the new one replaces it. A file
// that cannot serve (damaged, or far larger than any configuration) is first
// set aside under another name, given in `setAside` (else empty), and the
// store starts from the defaults.
std::unique_ptr<wxConfigBase> createConfigStore(wxString& setAside);
// Tells the user where the configuration was set aside, in the language
// chosen since.
void reportSetAsideConfiguration(const wxString& setAside);

// Decides the language (0: the stored one, else the system's, else the
// user's answer), stores it and installs it for the texts built from now
// on. Returns the stored number.
int chooseLanguage(wxConfigBase& config, int language);

// The audio driver (-1: the default device) and delay (0-100) the hardware
// document may leave to the configuration; true only when both are stored.
bool readAudioDriverSettings(const wxConfigBase& config, int& driver, int& delay);
void writeAudioDriverSettings(wxConfigBase& config, int driver, int delay);

// A window's place as "view/x<name>", "view/y<name>" and, with its size,
// "view/w<name>" and "view/h<name>".
void writeWindowRect(wxConfigBase& config, const wxString& name, const wxRect& rect, bool withSize);
// The four values, -1 each when absent; true when the height is stored.
bool readWindowRect(wxConfigBase& config, const wxString& name, wxRect& rect);

// The plug-in files the user has allowed to run, one key each.
std::vector<std::string> readAllowedPlugins(wxConfigBase& config);
void writeAllowedPlugins(wxConfigBase& config, const std::vector<std::string>& files);

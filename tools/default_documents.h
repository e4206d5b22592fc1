#pragma once
// The documents a new user starts from, kept in the source tree under
// resources/: the hardware, user and translator documents and the two
// built-in preset lists.

#include <array>
#include <string>

inline constexpr const char* kDefaultHardwareFile = "default.tvm";
inline constexpr const char* kDefaultUserFile = "default.tvu";
inline constexpr const char* kDefaultTranslatorFile = "default.tvt";
inline constexpr const char* kGeneralMidiPresetsFile = "Prog_General_Midi.xml";
inline constexpr const char* kSoundfontPresetsFile = "Prog_Dozidariv_Ozeri.xml";
inline constexpr std::array<const char*, 5> kDefaultDocumentFiles{
    kDefaultHardwareFile, kDefaultUserFile, kDefaultTranslatorFile, kGeneralMidiPresetsFile, kSoundfontPresetsFile};

// Writes the five files into `folder` as the program saves them: the
// documents as ZIP archives, the preset lists as preset files. The second
// list holds the presets of the synthesiser's default font. False, with the
// reason logged, when the font cannot be read or a file cannot be written.
// Installs its own solution root while it writes, then puts back the one
// that was current.
bool writeDefaultDocuments(const std::string& folder);

#pragma once
// The pages of playing from keys: one computer-keyboard shortcut, the
// computer keyboard as a whole with its shortcut files, and one keyboard
// balance of a MIDI input, learnt from the notes played on it.

#include "panel/page_description.h"

PageDescription computerKeyPage();
PageDescription computerKeyboardPage();
// The balance of `context.record`, owned by MIDI-in device `context.record2`.
PageDescription keyboardBalancePage();

inline const char* const kCaptureKeyButton = "btSaisieTouche";
inline const char* const kImportShortcutsButton = "btImporter";
inline const char* const kExportShortcutsButton = "btExporter";
inline const char* const kBalanceDrawing = "fCompense";
inline const char* const kResetBalanceButton = "btReinit";
inline const char* const kRedrawBalanceButton = "btRedessin";
inline const char* const kImportFailed = "Impossible d'importer le fichier de raccourcis";

// The marks a balance page draws for its working marks: per key a green
// point at its low mark and a red one at its high mark.
constexpr std::uint32_t kLowMarkColour = 0x00FF00;
constexpr std::uint32_t kHighMarkColour = 0xFF0000;

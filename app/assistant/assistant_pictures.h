#pragma once
// The assistant's pictures, drawn pixel by pixel like the program's other
// pictures. The top holds a motif of the page; below y = 110 the picture
// stays pale, for the texts the assistant draws on it at x = 10.

#include <wx/image.h>

enum class AssistantPicture { builtIn, intro, audio, piano, midiIn, notation, score, keys };

inline constexpr int kAssistantPictureCount = 8;

// 300 by 283 for the built-in picture, 330 by 290 for the pages; opaque.
wxImage drawAssistantPicture(AssistantPicture which);

// The page pictures' file names, "wizard_intro.jpg" and so on; null for
// the built-in picture, which is no file.
const char* assistantPictureFile(AssistantPicture which);

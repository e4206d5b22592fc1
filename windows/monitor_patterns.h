#pragma once
// The 7 by 7 pixel patterns of the monitor's cells, and how they are laid
// on its image: '*' paints the pattern's colour, a blank brings back the
// picture's pixel, '.' leaves the pixel alone.

#include <wx/colour.h>
#include <wx/image.h>

#include <array>

using CellPattern = std::array<const char*, 7>;

extern const CellPattern kFilledBody;
extern const CellPattern kBlankBody;
extern const CellPattern kProgrammeMark;
extern const CellPattern kProgrammeErase;
// Key-mark signs 0-7; signs 8-15 draw nothing.
extern const std::array<CellPattern, 8> kMarkSigns;

// Green for soft, yellow at half the maximum, red at the maximum.
wxColour velocityColour(int value, int maximum);

// `picture` is null when no picture is loaded: blanks then restore nothing.
void drawCellPattern(wxImage& target, const wxImage* picture, int x, int y, const CellPattern& pattern,
                     const wxColour& colour);

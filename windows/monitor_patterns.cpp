/*
 * Turns a pattern of characters into pixels of an image and a level into a colour. The patterns
 * are constant data, and drawCellPattern reads the three kinds of character that the callers
 * combine by drawing one pattern over another.
 */
#include "windows/monitor_patterns.h"

#include "engine/numeric_helpers.h"

// Bodies fill 6 by 6 pixels and leave the last row and column alone, which is where the programme
// marks go; the two can therefore change independently.
const CellPattern kFilledBody = {"******.", "******.", "******.", "******.", "******.", "******.", "......."};
const CellPattern kBlankBody = {"      .", "      .", "      .", "      .", "      .", "      .", "......."};
const CellPattern kProgrammeMark = {"......*", "......*", "......*", "......*", "......*", "......*", "*******"};
const CellPattern kProgrammeErase = {"...... ", "...... ", "...... ", "...... ", "...... ", "...... ", "       "};

const std::array<CellPattern, 8> kMarkSigns = {{
    {"******.", "*....*.", "*....*.", "*....*.", "*....*.", "******.", "......."},
    {"*....*.", ".*..*..", "..**...", "..**...", ".*..*..", "*....*.", "......."},
    {"*....*.", "*....*.", ".*..*..", ".*..*..", "..**...", "..**...", "......."},
    {"..**...", "..**...", ".*..*..", ".*..*..", "*....*.", "*....*.", "......."},
    {"..**...", "..**...", "******.", "******.", "..**...", "..**...", "......."},
    {".......", ".......", "******.", "******.", ".......", ".......", "......."},
    {"******.", "******.", "**.....", "**.....", "******.", "******.", "......."},
    {"******.", "******.", "....**.", "....**.", "******.", "******.", "......."},
}};

// With maximum 127 the half is 63: value 1 gives (4, 255, 0), 63 and 64 both give yellow, 127
// gives pure red. The maximum must be at least 2, or the half would be a zero divisor.
wxColour velocityColour(int value, int maximum) {
  const int half = maximum / 2;
  if (value > half) return wxColour(255, clampInt((maximum - value) * 255 / half, 0, 255), 0);
  return wxColour(clampInt(value * 255 / half, 0, 255), 255, 0);
}

// Pixels outside the target are skipped, so a cell may overlap the edge. A blank beyond a smaller
// picture keeps the target's pixel.
void drawCellPattern(wxImage& target, const wxImage* picture, int x, int y, const CellPattern& pattern,
                     const wxColour& colour) {
  for (int row = 0; row < 7; ++row) {
    const int py = y + row;
    if (py < 0 || py >= target.GetHeight()) continue;
    for (int column = 0; column < 7; ++column) {
      const int px = x + column;
      if (px < 0 || px >= target.GetWidth()) continue;
      const char pixel = pattern[row][column];
      if (pixel == '*') {
        target.SetRGB(px, py, colour.Red(), colour.Green(), colour.Blue());
      } else if (pixel == ' ' && picture && px < picture->GetWidth() && py < picture->GetHeight()) {
        target.SetRGB(px, py, picture->GetRed(px, py), picture->GetGreen(px, py), picture->GetBlue(px, py));
      }
    }
  }
}

/*
 * Repairs stored window geometry and picks first positions around a main window. The clamps change
 * their arguments in place and report whether all were kept, while the placing functions return a
 * new rectangle or point and try the candidate sides in a fixed order. Overloads without a display
 * size query the current one and forward to those that do the arithmetic.
 */
#include "ui/screen_clamps.h"

#include <algorithm>

namespace {
// True when the value passed as it was.
bool clampValue(int& value, int low, int high, int replacement) {
  // The replacement is not itself checked against the range.
  if (value == -1 || (value >= low && value <= high)) return true;
  value = replacement;
  return false;
}
}  // namespace

bool clampPointToScreen(int& x, int& y, int d, wxSize display) {
  // Both clamps run before the results are combined, since a short-circuiting && would leave y
  // unclamped after a bad x.
  const bool xKept = clampValue(x, 1, display.x - 1, d);
  const bool yKept = clampValue(y, 1, display.y - 1, d);
  return xKept && yKept;
}

bool clampRectToScreen(int& x, int& y, int& width, int& height, int d, wxSize display) {
  const bool pointKept = clampPointToScreen(x, y, d, display);
  // With d 50 on a display 1920 wide, a width of 1920 becomes 1870.
  const bool widthKept = clampValue(width, 11, display.x - 1, display.x - d);
  const bool heightKept = clampValue(height, 11, display.y - 1, display.y - d);
  return pointKept && widthKept && heightKept;
}

bool clampPointToScreen(int& x, int& y, int d) { return clampPointToScreen(x, y, d, wxGetDisplaySize()); }

bool clampRectToScreen(int& x, int& y, int& width, int& height, int d) {
  return clampRectToScreen(x, y, width, height, d, wxGetDisplaySize());
}

wxRect placeBeside(const wxRect& main, wxSize size, int gap, wxSize display) {
  // The outer max wins, so a window taller than the display starts at 0.
  const int y = std::max(0, std::min(main.y, display.y - size.y));
  // GetRight() is the last pixel inside, hence the extra 1: main at 0, 1200 wide, gap 10, display
  // 1920 leaves 710.
  const int right = display.x - main.GetRight() - 1 - gap;
  const int left = main.x - gap;
  if (right >= size.x) return {main.GetRight() + 1 + gap, y, size.x, size.y};
  if (left >= size.x) return {left - size.x, y, size.x, size.y};
  if (std::max(left, right) >= kLeastSideWidth) {
    if (right >= left) return {main.GetRight() + 1 + gap, y, right, size.y};
    return {0, y, left, size.y};
  }
  // No room on either side: covering the least of it.
  return {std::max(0, display.x - size.x), std::max(0, display.y - size.y), size.x, size.y};
}

wxRect placeBeside(const wxRect& main, wxSize size, int gap) {
  return placeBeside(main, size, gap, wxGetDisplaySize());
}

wxPoint placeApart(const wxRect& main, wxSize size, int gap, wxSize display) {
  const int x = std::max(0, std::min(main.x, display.x - size.x));
  const int y = std::max(0, std::min(main.y, display.y - size.y));
  if (main.GetBottom() + 1 + gap + size.y <= display.y) return {x, main.GetBottom() + 1 + gap};
  if (main.y - gap - size.y >= 0) return {x, main.y - gap - size.y};
  if (main.GetRight() + 1 + gap + size.x <= display.x) return {main.GetRight() + 1 + gap, y};
  if (main.x - gap - size.x >= 0) return {main.x - gap - size.x, y};
  return {std::max(0, display.x - size.x), std::max(0, display.y - size.y)};
}

wxPoint placeApart(const wxRect& main, wxSize size, int gap) { return placeApart(main, size, gap, wxGetDisplaySize()); }

int widthLeavingASide(const wxRect& main, int gap, wxSize display) {
  // One gap separates the windows and the other stays free beyond the second.
  const int room = display.x - main.x - 2 * gap - kLeastSideWidth;
  // A display too narrow for both keeps the main window whole.
  return room >= kLeastSideWidth ? std::min(main.width, room) : main.width;
}

bool coversMostOf(const wxRect& main, const wxRect& other) {
  const wxRect hidden = main.Intersect(other);
  if (hidden.IsEmpty()) return false;
  // Doubling avoids a rounded half, and the long long factors keep the products from overflowing
  // int. Exactly half does not count.
  return 2LL * hidden.width * hidden.height > 1LL * main.width * main.height;
}

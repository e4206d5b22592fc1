#pragma once
// Saved window positions brought back onto the display: a value of -1 is
// "not set" and passes. Each returns true when nothing had to change.

#include <wx/gdicmn.h>

// A coordinate outside 1..W-1 (or 1..H-1) becomes `d`.
bool clampPointToScreen(int& x, int& y, int d, wxSize display);
// Also a width outside 11..W-1 becomes W - d, a height outside 11..H-1
// becomes H - d.
bool clampRectToScreen(int& x, int& y, int& width, int& height, int d, wxSize display);

// The least width a window placed beside the main one is given.
constexpr int kLeastSideWidth = 300;

// Where a window of `size` first goes so as not to hide `main`: to its
// right, else to its left, else narrowed into the wider free side when that
// has kLeastSideWidth, each at `main`'s top (or lower, to stay on the
// display); with no such side, as far right and down as the display lets it.
wxRect placeBeside(const wxRect& main, wxSize size, int gap, wxSize display);
wxRect placeBeside(const wxRect& main, wxSize size, int gap);

// Where a window of `size` that keeps its size first goes so as not to
// hide `main`: below it, else above, to its right or to its left, each
// lined up with it as far as the display lets it; with no such room, as far
// right and down as the display lets it.
wxPoint placeApart(const wxRect& main, wxSize size, int gap, wxSize display);
wxPoint placeApart(const wxRect& main, wxSize size, int gap);

// The width `main` takes at a first start so that a window of
// kLeastSideWidth fits beside it, on its right.
int widthLeavingASide(const wxRect& main, int gap, wxSize display);

// A stored place that would hide more than half of `main`.
bool coversMostOf(const wxRect& main, const wxRect& other);

// The same on the display the program runs on.
bool clampPointToScreen(int& x, int& y, int d);
bool clampRectToScreen(int& x, int& y, int& width, int& height, int d);

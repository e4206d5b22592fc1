#pragma once
// A score colour: red, green and blue, or unset. Its text form is the CSS
// one, as in "rgb(200, 0, 0)".

#include <cstdint>
#include <string>

struct Colour {
  bool set = false;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

// Reads "rgb(r, g, b)" or "RGB(...)" with each component clipped to 0-255,
// "#rrggbb", or one of the toolkit's colour names in any case. An empty or
// unreadable text gives an unset colour.
Colour colourFromString(const std::string& text);
// The CSS text; empty for an unset colour.
std::string colourToString(const Colour& colour);

#include "engine/records/colour.h"

#include <cstdio>

Colour colourFromString(const std::string& text) {
  int red, green, blue;
  char end;
  if (std::sscanf(text.c_str(), " rgb ( %d , %d , %d %c", &red, &green, &blue, &end) != 4 || end != ')') return {};
  auto in = [](int v) { return v >= 0 && v <= 255; };
  if (!in(red) || !in(green) || !in(blue)) return {};
  return Colour{true, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                static_cast<std::uint8_t>(blue)};
}

std::string colourToString(const Colour& colour) {
  if (!colour.set) return {};
  return "rgb(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " +
         std::to_string(colour.blue) + ")";
}

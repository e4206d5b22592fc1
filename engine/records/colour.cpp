/*
 * Converts colours to and from text. Reading tries the CSS form, then the hexadecimal form, then
 * the name table, and each reader either accepts the whole text or returns nothing, so a partly
 * matching text falls through to the next one. The CSS reader is built from small steps that share
 * one moving position in the text. Writing produces only the CSS form, which reads back as the
 * same colour.
 */
#include "engine/records/colour.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {
struct NamedColour {
  const char* name;
  std::uint8_t red, green, blue;
};

// The toolkit's standard colour names, so that documents written by hand
// with them read as they would in its own dialogs.
constexpr NamedColour kNamedColours[] = {
    {"AQUAMARINE", 112, 219, 147},
    {"BLACK", 0, 0, 0},
    {"BLUE", 0, 0, 255},
    {"BLUE VIOLET", 159, 95, 159},
    {"BROWN", 165, 42, 42},
    {"CADET BLUE", 95, 159, 159},
    {"CORAL", 255, 127, 0},
    {"CORNFLOWER BLUE", 66, 66, 111},
    {"CYAN", 0, 255, 255},
    {"DARK GREY", 47, 47, 47},
    {"DARK GREEN", 47, 79, 47},
    {"DARK OLIVE GREEN", 79, 79, 47},
    {"DARK ORCHID", 153, 50, 204},
    {"DARK SLATE BLUE", 107, 35, 142},
    {"DARK SLATE GREY", 47, 79, 79},
    {"DARK TURQUOISE", 112, 147, 219},
    {"DIM GREY", 84, 84, 84},
    {"FIREBRICK", 142, 35, 35},
    {"FOREST GREEN", 35, 142, 35},
    {"GOLD", 204, 127, 50},
    {"GOLDENROD", 219, 219, 112},
    {"GREY", 128, 128, 128},
    {"GREEN", 0, 255, 0},
    {"GREEN YELLOW", 147, 219, 112},
    {"INDIAN RED", 79, 47, 47},
    {"KHAKI", 159, 159, 95},
    {"LIGHT BLUE", 191, 216, 216},
    {"LIGHT GREY", 192, 192, 192},
    {"LIGHT STEEL BLUE", 143, 143, 188},
    {"LIME GREEN", 50, 204, 50},
    {"LIGHT MAGENTA", 255, 119, 255},
    {"MAGENTA", 255, 0, 255},
    {"MAROON", 142, 35, 107},
    {"MEDIUM AQUAMARINE", 50, 204, 153},
    {"MEDIUM GREY", 100, 100, 100},
    {"MEDIUM BLUE", 50, 50, 204},
    {"MEDIUM FOREST GREEN", 107, 142, 35},
    {"MEDIUM GOLDENROD", 234, 234, 173},
    {"MEDIUM ORCHID", 147, 112, 219},
    {"MEDIUM SEA GREEN", 66, 111, 66},
    {"MEDIUM SLATE BLUE", 127, 0, 255},
    {"MEDIUM SPRING GREEN", 127, 255, 0},
    {"MEDIUM TURQUOISE", 112, 219, 219},
    {"MEDIUM VIOLET RED", 219, 112, 147},
    {"MIDNIGHT BLUE", 47, 47, 79},
    {"NAVY", 35, 35, 142},
    {"ORANGE", 204, 50, 50},
    {"ORANGE RED", 255, 0, 127},
    {"ORCHID", 219, 112, 219},
    {"PALE GREEN", 143, 188, 143},
    {"PINK", 188, 143, 234},
    {"PLUM", 234, 173, 234},
    {"PURPLE", 176, 0, 255},
    {"RED", 255, 0, 0},
    {"SALMON", 111, 66, 66},
    {"SEA GREEN", 35, 142, 107},
    {"SIENNA", 142, 107, 35},
    {"SKY BLUE", 50, 153, 204},
    {"SLATE BLUE", 0, 127, 255},
    {"SPRING GREEN", 0, 255, 127},
    {"STEEL BLUE", 35, 107, 142},
    {"TAN", 219, 147, 112},
    {"THISTLE", 216, 191, 216},
    {"TURQUOISE", 173, 234, 234},
    {"VIOLET", 79, 47, 79},
    {"VIOLET RED", 204, 50, 153},
    {"WHEAT", 216, 216, 191},
    {"WHITE", 255, 255, 255},
    {"YELLOW", 255, 255, 0},
    {"YELLOW GREEN", 153, 204, 50},
};

// The result is marked as set, and out-of-range components are clipped rather than refused: 300,
// -20, 7 becomes 255, 0, 7.
Colour colourOf(long red, long green, long blue) {
  auto clipped = [](long v) { return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L)); };
  return Colour{true, clipped(red), clipped(green), clipped(blue)};
}

void skipSpaces(const char*& at) {
  while (std::isspace(static_cast<unsigned char>(*at))) ++at;
}

// Takes `token` after optional spaces.
bool take(const char*& at, const char* token) {
  skipSpaces(at);
  std::size_t length = std::strlen(token);
  // A mismatch moves `at` past the spaces only, so the caller can try another token at the same
  // place, as fromCss does with its two spellings.
  if (std::strncmp(at, token, length) != 0) return false;
  at += length;
  return true;
}

// A signed decimal number; strtol saturates, which the clip absorbs.
std::optional<long> decimal(const char*& at) {
  skipSpaces(at);
  if (!std::isdigit(static_cast<unsigned char>(*at)) && *at != '+' && *at != '-') return std::nullopt;
  char* end = nullptr;
  long value = std::strtol(at, &end, 10);
  // A sign with no digit after it passes the test above, but strtol converts nothing and leaves
  // end at the start.
  if (end == at) return std::nullopt;
  at = end;
  return value;
}

// Spaces are allowed before every token and number and at the end. The prefix is all lower or all
// upper case, so "Rgb(1, 2, 3)" is refused here.
std::optional<Colour> fromCss(const char* at) {
  if (!take(at, "rgb") && !take(at, "RGB")) return std::nullopt;
  if (!take(at, "(")) return std::nullopt;
  long components[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && !take(at, ",")) return std::nullopt;
    std::optional<long> value = decimal(at);
    if (!value) return std::nullopt;
    components[i] = *value;
  }
  if (!take(at, ")")) return std::nullopt;
  skipSpaces(at);
  // Text left after the closing bracket makes the whole colour unreadable.
  if (*at != '\0') return std::nullopt;
  return colourOf(components[0], components[1], components[2]);
}

// Takes exactly seven characters, with no spaces around them. The digits are checked first because
// strtoul would stop quietly at a bad one and return what it had. "#C86400" gives 0xC8, 0x64 and
// 0, which is 200, 100, 0.
std::optional<Colour> fromHex(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  if (!std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); })) return std::nullopt;
  unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
  return colourOf((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

std::optional<Colour> fromName(const std::string& text) {
  std::string upper;
  for (unsigned char c : text) upper += static_cast<char>(std::toupper(c));
  // The table spells it GREY, so "light gray" becomes "LIGHT GREY" before the search. Otherwise
  // the name has to match an entry exactly, inner spaces included.
  if (std::size_t gray = upper.find("GRAY"); gray != std::string::npos) upper.replace(gray, 4, "GREY");
  for (const NamedColour& named : kNamedColours)
    if (upper == named.name) return Colour{true, named.red, named.green, named.blue};
  return std::nullopt;
}
}  // namespace

Colour colourFromString(const std::string& text) {
  if (std::optional<Colour> colour = fromCss(text.c_str())) return *colour;
  if (std::optional<Colour> colour = fromHex(text)) return *colour;
  // The last resort: a text that is no known name either gives the default Colour, whose set flag
  // is false.
  return fromName(text).value_or(Colour{});
}

std::string colourToString(const Colour& colour) {
  if (!colour.set) return {};
  return "rgb(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " +
         std::to_string(colour.blue) + ")";
}

/*
 * Paints the assistant's pictures in memory, pixel by pixel: a coloured band with a motif at the
 * top and plain paper below it. The enum value picks a row of one constant table, which gives the
 * colours and the file name. For each pixel of the band, a coverage between 0 and 1 blends the
 * accent over the background; the keys page takes its colours from a function of its own. Nothing
 * is kept between calls, and no file is read or written.
 */
#include "app/assistant/assistant_pictures.h"

#include <algorithm>
#include <cmath>

namespace {
// Components run from 0 to 255 and stay fractional until the pixel is set.
struct Colour {
  double r, g, b;
};

// A t of 0 gives a and 1 gives b; t is not clamped, so callers keep it in that range.
Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Style {
  const char* file;
  Colour top;     // the motif's band
  Colour accent;  // the motif itself
};

// Indexed by the enum's value, so the rows must keep its order. The accent of the last row never
// shows, since its motif is 0 everywhere.
const Style kStyles[kAssistantPictureCount] = {
    {nullptr, {70, 110, 170}, {240, 200, 90}},
    {"wizard_intro.jpg", {70, 110, 170}, {240, 200, 90}},
    {"wizard_asio.jpg", {60, 130, 120}, {230, 240, 250}},
    {"wizard_piano.jpg", {40, 40, 60}, {245, 245, 240}},
    {"wizard_clavier.jpg", {120, 80, 150}, {250, 220, 120}},
    {"wizard_solfege.jpg", {150, 90, 60}, {250, 240, 220}},
    {"wizard_score.jpg", {60, 120, 70}, {250, 230, 150}},
    {"wizard_dernier.jpg", {90, 90, 120}, {0, 0, 0}},
};

constexpr Colour kPaper{246, 244, 236};

// How much of the accent covers (x, y) of the motif band (0 to 1).
double motif(AssistantPicture which, int x, int y, int width) {
  const double fx = x, fy = y;
  switch (which) {
    case AssistantPicture::builtIn:
    case AssistantPicture::intro: {  // a rising sun
      const double d = std::hypot(fx - width * 0.75, fy - 95);
      // The edge softens over one pixel: a distance of 47.5 gives 0.5. The band ends at row 110,
      // which cuts the disc off below its centre.
      return std::clamp(48 - d, 0.0, 1.0);
    }
    case AssistantPicture::audio: {  // sound waves from a speaker
      const double d = std::hypot(fx - 40, fy - 55);
      if (fx < 40) return std::clamp(18 - std::abs(fy - 55), 0.0, 1.0) * (fx > 22 ? 1.0 : 0.0);
      // Arcs 4 pixels wide repeat every 22 pixels of distance, up to 110.
      const double ring = std::fmod(d, 22.0);
      return d < 110 && ring < 4 ? 1.0 : 0.0;
    }
    case AssistantPicture::piano: {  // white and black keys
      if (fy < 20 || fy > 100) return 0.0;
      const int key = x / 22;
      const bool gap = x % 22 == 0;
      const int inOctave = key % 7;
      // A black key covers the last 6 columns of one white key and the first 7 of the next. Keys 2
      // and 3, and 6 and 0, have none between them.
      const bool blackAbove = (inOctave != 2 && inOctave != 6) && x % 22 > 15 && fy < 70;
      const bool blackBelow = (inOctave != 0 && inOctave != 3) && x % 22 < 7 && fy < 70;
      return gap || blackAbove || blackBelow ? 0.0 : 1.0;
    }
    case AssistantPicture::midiIn: {  // a connector's five pins in a ring
      const double d = std::hypot(fx - width / 2.0, fy - 55);
      if (std::abs(d - 40) < 3) return 1.0;
      for (int pin = 0; pin < 5; ++pin) {
        // The angles run from 1.15 to 1.85 pi; as y grows downwards, the pins lie in the upper
        // half.
        const double angle = M_PI * (0.15 + pin * 0.175) + M_PI;
        if (std::hypot(fx - (width / 2.0 + 24 * std::cos(angle)), fy - (55 + 24 * std::sin(angle))) < 5) return 1.0;
      }
      return 0.0;
    }
    case AssistantPicture::notation: {  // a staff with a few notes
      for (int line = 0; line < 5; ++line)
        if (std::abs(fy - (30 + line * 12)) < 0.8) return 1.0;
      for (int note = 0; note < 5; ++note) {
        const double cx = 60 + note * 50, cy = 78 - note * 9;
        if (std::hypot((fx - cx) / 1.3, fy - cy) < 5.5) return 1.0;
        if (std::abs(fx - (cx + 6.5)) < 1 && fy < cy && fy > cy - 34) return 1.0;
      }
      return 0.0;
    }
    case AssistantPicture::score: {  // bars of differing length, as the graphical notation draws them
      const int lengths[] = {60, 30, 30, 90, 45, 120};
      int left = 20;
      for (int i = 0; i < 6; ++i) {
        const int top = 30 + (i % 3) * 22;
        if (fx >= left && fx < left + lengths[i] - 4 && fy >= top && fy < top + 12) return 1.0;
        // Moving on by half a length overlaps the bars in time; the three rows keep them apart.
        left += lengths[i] / 2;
      }
      return 0.0;
    }
    case AssistantPicture::keys: {  // four coloured keys
      // keyColour paints these keys, since a single accent cannot give four colours.
      return 0.0;
    }
  }
  return 0.0;
}

// The keys page's four keys in the colours its texts name.
bool keyColour(int x, int y, Colour& colour) {
  const Colour colours[] = {{200, 50, 50}, {50, 90, 200}, {50, 160, 70}, {230, 200, 40}};
  for (int key = 0; key < 4; ++key) {
    // The keys start at 30, 100, 170 and 240, each with a darker rim 3 pixels wide.
    const int left = 30 + key * 70;
    if (x >= left && x < left + 50 && y >= 30 && y < 90) {
      const bool edge = x < left + 3 || x >= left + 47 || y < 33 || y >= 87;
      colour = edge ? mix(colours[key], {0, 0, 0}, 0.3) : colours[key];
      return true;
    }
  }
  return false;
}
}  // namespace

wxImage drawAssistantPicture(AssistantPicture which) {
  const bool builtIn = which == AssistantPicture::builtIn;
  const int width = builtIn ? 300 : 330;
  const int height = builtIn ? 283 : 290;
  const Style& style = kStyles[static_cast<int>(which)];
  wxImage image(width, height);
  for (int y = 0; y < height; ++y) {
    // The band fades into the paper that carries the texts.
    const double fade = std::clamp((y - 60) / 50.0, 0.0, 1.0);
    // Up to row 60 the band only lightens; row 85 is half paper, and from row 110 on it is all
    // paper.
    const Colour background = mix(mix(style.top, {255, 255, 255}, y / 400.0), kPaper, fade);
    for (int x = 0; x < width; ++x) {
      Colour colour = background;
      if (y < 110) {
        Colour key;
        if (which == AssistantPicture::keys && keyColour(x, y, key))
          colour = key;
        else
          colour = mix(background, style.accent, motif(which, x, y, width));
      }
      image.SetRGB(x, y, static_cast<unsigned char>(colour.r), static_cast<unsigned char>(colour.g),
                   static_cast<unsigned char>(colour.b));
    }
  }
  return image;
}

// Null for the built-in picture, which has no file.
const char* assistantPictureFile(AssistantPicture which) { return kStyles[static_cast<int>(which)].file; }

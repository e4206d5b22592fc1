/*
 * Draws the program's pictures from geometry instead of loading them: tool bar pictures, frame
 * icon, splash and the monitor's background. Each public function makes a Canvas, lays shapes on
 * it from back to front and takes the image out. The shapes come down to Canvas::shape, which
 * tests sample points, asks a Paint for the colour and blends it over what is there, so the order
 * of the calls decides what stays visible. The monitor's grid, keyboard and button share one set
 * of measures and must change together.
 */
#include "ui/pictures.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {
struct Colour {
  unsigned char r = 0, g = 0, b = 0, a = 255;
};

struct Point {
  double x = 0, y = 0;
};

// Replaces the colour's own alpha rather than scaling it; 0.5 gives 128.
Colour withAlpha(Colour c, double alpha) {
  c.a = static_cast<unsigned char>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
  return c;
}

// The clamp makes a gradient hold its end colours beyond its span. The difference is taken as int,
// so a channel may also fall: from 200 to 100 at 0.25 gives 175.
Colour mix(Colour from, Colour to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [t](unsigned char a, unsigned char b) {
    return static_cast<unsigned char>(std::lround(a + (b - a) * t));
  };
  return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

// A solid colour or one that varies over the picture.
class Paint {
 public:
  // Left implicit, like the constructor below, so that a shape takes a plain Colour or a lambda
  // where it asks for a Paint.
  Paint(Colour c) : at_([c](double, double) { return c; }) {}
  template <class F>
  requires std::invocable<F, double, double> Paint(F f) : at_(std::move(f)) {}
  Colour operator()(double x, double y) const { return at_(x, y); }

 private:
  std::function<Colour(double, double)> at_;
};

using Inside = std::function<bool(double x, double y)>;

// Shapes are tests of a point in picture coordinates, where pixel (i, j)
// covers [i, i+1) x [j, j+1); edges are smoothed by testing several points
// per pixel.
class Canvas {
 public:
  Canvas(int width, int height, bool transparent) : image_(width, height) {
    if (transparent) {
      image_.InitAlpha();
      // InitAlpha starts the picture opaque; zero makes it empty, so that only what is drawn
      // shows. Without an alpha channel the canvas starts black instead.
      std::memset(image_.GetAlpha(), 0, static_cast<size_t>(width) * height);
    }
  }

  // The last call on a canvas: the image may be moved out, so nothing can be drawn afterwards.
  wxImage take() { return std::move(image_); }

  // The four bounds only limit which pixels are tested, and `inside` decides the form, so bounds
  // that are too tight cut the shape off. They are widened to whole pixels and clipped to the
  // image, which lets a shape hang over the edge. With 4 x 4 points per pixel, a rectangle
  // starting at x = 0.5 hits the columns 0.625 and 0.875 of pixel 0: 8 of 16 points, half
  // coverage.
  void shape(double left, double top, double right, double bottom, const Inside& inside, const Paint& paint) {
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(image_.GetWidth(), static_cast<int>(std::ceil(right)));
    const int y1 = std::min(image_.GetHeight(), static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
        // The colour is asked once, at the pixel's centre, and the share of points hit then scales
        // its alpha.
        if (hits > 0) blend(x, y, paint(x + 0.5, y + 0.5), static_cast<double>(hits) / (kSamples * kSamples));
      }
    }
  }

  // The right and bottom edges are excluded, so rectangles side by side share no sample point. At
  // whole coordinates each pixel is covered fully or not at all, which keeps thin lines sharp.
  void rect(double x, double y, double w, double h, const Paint& paint) {
    shape(
        x, y, x + w, y + h, [&](double px, double py) { return px >= x && px < x + w && py >= y && py < y + h; },
        paint);
  }

  // Pixel-aligned rectangle with a one-pixel outline.
  void box(int x, int y, int w, int h, Colour outline, const Paint& fill) {
    // The outline is a full rectangle that the fill then covers except for its border, so a
    // translucent fill would let the outline's colour through.
    rect(x, y, w, h, outline);
    rect(x + 1, y + 1, w - 2, h - 2, fill);
  }

  void roundedRect(double x, double y, double w, double h, double radius, const Paint& paint) {
    shape(
        x, y, x + w, y + h,
        [=](double px, double py) {
          if (px < x || px >= x + w || py < y || py >= y + h) return false;
          // (cx, cy) is the nearest point of the rectangle shrunk by the radius on each side;
          // staying within the radius of it rounds the corners and leaves the sides straight. The
          // radius must not exceed half the shorter side, or clamp would get its limits reversed.
          const double cx = std::clamp(px, x + radius, x + w - radius);
          const double cy = std::clamp(py, y + radius, y + h - radius);
          return std::hypot(px - cx, py - cy) <= radius;
        },
        paint);
  }

  void polygon(const std::vector<Point>& points, const Paint& paint) {
    // Taking the extremes requires at least one point.
    auto [left, right] = std::ranges::minmax(points, {}, &Point::x);
    auto [top, bottom] = std::ranges::minmax(points, {}, &Point::y);
    shape(
        left.x, top.y, right.x, bottom.y, [&](double px, double py) { return insidePolygon(points, px, py); }, paint);
  }

  // A closed outline along the polygon's edges, centred on them.
  void stroke(const std::vector<Point>& points, double width, const Paint& paint) {
    // The modulo joins the last point to the first. Segments are blended one by one and overlap at
    // the corners, where a translucent paint would show darker spots.
    for (size_t i = 0; i < points.size(); ++i) segment(points[i], points[(i + 1) % points.size()], width, paint);
  }

  // A line with round ends.
  void segment(Point a, Point b, double width, const Paint& paint) {
    const double half = width / 2;
    shape(
        std::min(a.x, b.x) - half, std::min(a.y, b.y) - half, std::max(a.x, b.x) + half, std::max(a.y, b.y) + half,
        [=](double px, double py) { return distanceToSegment(a, b, px, py) <= half; }, paint);
  }

  void disc(Point c, double radius, const Paint& paint) {
    shape(
        c.x - radius, c.y - radius, c.x + radius, c.y + radius,
        [=](double px, double py) { return std::hypot(px - c.x, py - c.y) <= radius; }, paint);
  }

  void ring(Point c, double outer, double inner, const Paint& paint) {
    shape(
        c.x - outer, c.y - outer, c.x + outer, c.y + outer,
        [=](double px, double py) {
          const double d = std::hypot(px - c.x, py - c.y);
          return d <= outer && d >= inner;
        },
        paint);
  }

  static bool insidePolygon(const std::vector<Point>& points, double px, double py) {
    // Even-odd rule: count the edges a ray to the right crosses.
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point& a = points[i];
      const Point& b = points[j];
      // The first test holds only for an edge with one end below the ray and the other not, so a
      // horizontal edge is skipped before the division by its height, and a corner shared by two
      // edges is not counted twice. For a square from (0,0) to (4,4), the point (2,2) crosses the
      // right edge only and is inside; (-1,2) crosses both sides and is outside.
      if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
  }

  static double distanceToSegment(Point a, Point b, double px, double py) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // The position along the segment of the point nearest to (px, py), held between the ends,
    // which is what rounds them. From (0,0) to (10,0), the point (13,4) gives 1.3, held at 1, and
    // a distance of 5. A segment of no length counts as its point a.
    const double t = length2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
  }

 private:
  static constexpr int kSamples = 4;

  // Source over destination.
  void blend(int x, int y, Colour c, double coverage) {
    const size_t index = static_cast<size_t>(y) * image_.GetWidth() + x;
    unsigned char* rgb = image_.GetData() + 3 * index;
    const unsigned char source[3] = {c.r, c.g, c.b};
    // The colour's own alpha and the pixel coverage multiply into one opacity. Opaque white at
    // half coverage turns opaque black into 128 grey; over an empty pixel it stays pure white with
    // alpha 128, because the sum is divided by the resulting opacity.
    const double a = c.a / 255.0 * coverage;
    const double below = image_.HasAlpha() ? image_.GetAlpha()[index] / 255.0 : 1.0;
    const double out = a + below * (1 - a);
    // Nothing on either side: leaving here avoids dividing by zero.
    if (out <= 0) return;
    for (int i = 0; i < 3; ++i)
      rgb[i] = static_cast<unsigned char>(std::lround((source[i] * a + rgb[i] * below * (1 - a)) / out));
    if (image_.HasAlpha()) image_.GetAlpha()[index] = static_cast<unsigned char>(std::lround(out * 255));
  }

  wxImage image_;
};

// Turns the offset from the centre into the ellipse's own axes and compares it with the unit
// circle. The angle is in radians and y grows downwards, so a negative angle raises the right end.
// Neither radius may be zero.
Inside insideEllipse(Point c, double rx, double ry, double angle) {
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  return [=](double px, double py) {
    const double dx = px - c.x, dy = py - c.y;
    const double u = (dx * cosA + dy * sinA) / rx;
    const double v = (-dx * sinA + dy * cosA) / ry;
    return u * u + v * v <= 1;
  };
}

// `bottom` must differ from `top`, which divides; rows outside the two keep the nearer end's
// colour through mix.
Paint verticalGradient(double top, double bottom, Colour from, Colour to) {
  return [=](double, double y) { return mix(from, to, (y - top) / (bottom - top)); };
}

constexpr Colour kInk{40, 42, 52};
constexpr Colour kPaper{252, 252, 246};
constexpr Colour kRule{150, 160, 178};
constexpr Colour kFolderDark{150, 100, 20};
constexpr Colour kFolderBack{214, 160, 52};
constexpr Colour kFolderFront{250, 208, 96};
constexpr Colour kFloppyDark{22, 42, 96};
constexpr Colour kFloppy{52, 100, 186};
constexpr Colour kMetal{196, 202, 212};
constexpr Colour kSteel{214, 220, 230};
constexpr Colour kBladeDark{84, 90, 104};
constexpr Colour kHandle{206, 44, 40};
constexpr Colour kBoardDark{104, 66, 28};
constexpr Colour kBoard{170, 116, 58};
constexpr Colour kNodeDark{30, 62, 128};
constexpr Colour kNode{86, 136, 214};
constexpr Colour kNewDark{22, 104, 34};
constexpr Colour kNew{70, 184, 80};
constexpr Colour kArrowDark{26, 70, 140};
constexpr Colour kArrow{80, 150, 235};
constexpr Colour kStopDark{126, 22, 20};
constexpr Colour kStop{220, 56, 48};

// Lines of writing on a sheet of paper.
void rules(Canvas& c, int x, int y, int w, int count) {
  for (int i = 0; i < count; ++i) c.rect(x, y + 2 * i, w, 1, kRule);
}

void sheet(Canvas& c, int x, int y, int w, int h) {
  c.box(x, y, w, h, kInk, kPaper);
  // Lines stand two rows apart, and the count keeps them inside the outline: a sheet 11 high gets
  // (11 - 3) / 2 = 4, at rows 2, 4, 6 and 8.
  rules(c, x + 2, y + 2, w - 4, (h - 3) / 2);
}

void floppy(Canvas& c, int x, int y, int size) {
  c.box(x, y, size, size, kFloppyDark, kFloppy);
  // Whole-number proportions: size 14 gives a shutter of 5 rows and a label of 6, size 10 gives 3
  // and 4.
  const int shutter = size * 5 / 14;
  c.rect(x + 3, y + 1, size - 6, shutter, kMetal);
  c.rect(x + size - 6, y + 2, 2, shutter - 2, kFloppyDark);
  c.rect(x + 2, y + size - 1 - size * 3 / 7, size - 4, size * 3 / 7, kPaper);
  // The small disk's label is left without a line of writing.
  if (size > 11) c.rect(x + 3, y + size - 4, size - 6, 1, kRule);
}

// A plus sign on a pixel centre, with an outline so it reads over anything.
void plus(Canvas& c, int x, int y) {
  // Both dark arms come before the light ones, which are a pixel shorter at each end; drawn arm by
  // arm, the second dark one would cut across the first light one.
  c.rect(x - 3, y - 1, 7, 3, kNewDark);
  c.rect(x - 1, y - 3, 3, 7, kNewDark);
  c.rect(x - 2, y, 5, 1, kNew);
  c.rect(x, y - 2, 1, 5, kNew);
}

void transposeArrow(Canvas& c, bool down) {
  // The corners of the shaft lie on pixel centres, so the one-pixel stroke fills whole pixels
  // there. The upward arrow is the same one mirrored, its tip going from 13.5 to 1.5.
  std::vector<Point> arrow{{2.5, 0.5}, {5.5, 0.5}, {5.5, 7.5}, {7.5, 7.5}, {4, 13.5}, {0.5, 7.5}, {2.5, 7.5}};
  if (!down)
    for (Point& p : arrow) p.y = 15 - p.y;
  c.polygon(arrow, kArrow);
  c.stroke(arrow, 1, kArrowDark);
}

void drawOpen(Canvas& c) {
  c.box(1, 1, 6, 4, kFolderDark, kFolderBack);
  c.box(1, 3, 13, 11, kFolderDark, kFolderBack);
  // Removes the stretch of the body's top outline that would otherwise divide the tab from the
  // folder.
  c.rect(2, 3, 4, 1, kFolderBack);
  const std::vector<Point> flap{{4.5, 6.5}, {15.5, 6.5}, {13.5, 13.5}, {1.5, 13.5}};
  c.polygon(flap, kFolderFront);
  c.stroke(flap, 1, kFolderDark);
}

void drawCut(Canvas& c) {
  // Each blade is drawn outlined so the pair reads as two.
  for (auto [from, to] : {std::pair{Point{5, 9}, Point{11.5, 0.8}}, std::pair{Point{11, 9}, Point{4.5, 0.8}}}) {
    c.segment(from, to, 2.8, kBladeDark);
    c.segment(from, to, 1.2, kSteel);
  }
  c.disc({8, 6.4}, 1, kInk);
  c.ring({4.5, 11.5}, 3, 1.5, kHandle);
  c.ring({11.5, 11.5}, 3, 1.5, kHandle);
}

void drawPaste(Canvas& c) {
  c.box(2, 1, 12, 14, kBoardDark, kBoard);
  c.rect(4, 4, 8, 9, kPaper);
  rules(c, 5, 6, 6, 3);
  c.box(5, 0, 6, 3, kInk, kMetal);
}

// Blue is the node already there, green the one to be added, and the ink lines are the branch
// between them; drawNewSibling uses the same code of colours.
void drawNewChild(Canvas& c) {
  c.box(0, 0, 6, 5, kNodeDark, kNode);
  c.rect(2, 5, 1, 6, kInk);
  c.rect(2, 10, 4, 1, kInk);
  c.box(6, 8, 6, 5, kNewDark, kNew);
  plus(c, 12, 3);
}

void drawNewSibling(Canvas& c) {
  c.rect(6, 2, 1, 4, kInk);
  c.rect(2, 5, 9, 1, kInk);
  c.rect(2, 5, 1, 3, kInk);
  c.rect(10, 5, 1, 3, kInk);
  c.box(0, 8, 6, 5, kNodeDark, kNode);
  c.box(8, 8, 6, 5, kNewDark, kNew);
  plus(c, 12, 3);
}

void drawTransposeDown(Canvas& c) {
  transposeArrow(c, true);
  // A flat: the stem and its bowl bulging to the right.
  c.rect(9, 1, 2, 13, kInk);
  const Inside outer = insideEllipse({11.5, 10.2}, 3.6, 3.2, -0.5);
  const Inside inner = insideEllipse({11.6, 10.5}, 1.7, 1.6, -0.5);
  // The bowl is the outer ellipse less the inner one, cut at x = 10 so that it begins within the
  // stem, which covers 9 to 11.
  c.shape(
      10, 6, 16, 14, [&](double x, double y) { return x >= 10 && outer(x, y) && !inner(x, y); }, kInk);
}

void drawTransposeUp(Canvas& c) {
  transposeArrow(c, false);
  // A sharp: two upright strokes crossed by two rising bars.
  c.rect(10, 2, 1, 12, kInk);
  c.rect(13, 1, 1, 12, kInk);
  // Both bars rise 2.5 pixels over their length, the second being the first moved down by 5.
  c.polygon({{8, 6.5}, {16, 4}, {16, 6}, {8, 8.5}}, kInk);
  c.polygon({{8, 11.5}, {16, 9}, {16, 11}, {8, 13.5}}, kInk);
}

void drawPlay(Canvas& c) {
  const std::vector<Point> triangle{{3.5, 1.5}, {3.5, 13.5}, {13.5, 7.5}};
  c.polygon(triangle, verticalGradient(1, 14, Colour{120, 220, 120}, Colour{40, 150, 56}));
  c.stroke(triangle, 1, kNewDark);
}

void drawStop(Canvas& c) { c.box(3, 2, 10, 10, kStopDark, verticalGradient(3, 11, Colour{240, 110, 100}, kStop)); }

// A note head tilted as engraved, its stem on the right going up or on the
// left going down.
struct Note {
  Point head;
  // The scale of the whole note: head radii and flag follow it, and so does the stem's width down
  // to a minimum of 1.2.
  double size;
  // Counted from the centre of the head, not from its edge.
  double stemLength;
  bool stemUp = true;
  bool hollow = false;

  double rx() const { return size * 1.25; }
  double ry() const { return size * 0.85; }
  double stemWidth() const { return std::max(1.2, size * 0.18); }
  // The middle line of the stem, placed so that its outer edge lies at 0.93 of the head's half
  // width. At size 9 that edge is 10.46 from the centre, and the middle of the 1.62 wide stem
  // 9.65.
  double stemX() const { return head.x + (stemUp ? 1 : -1) * (rx() * 0.93 - stemWidth() / 2); }
  // Where a flag or beam starts.
  Point stemEnd() const { return {stemX(), head.y + (stemUp ? -stemLength : stemLength)}; }
};

void drawNote(Canvas& c, const Note& n, Colour colour) {
  constexpr double tilt = -0.35;
  const Inside outer = insideEllipse(n.head, n.rx(), n.ry(), tilt);
  // The hole of a hollow head is flatter than the head and tilted further, which makes its rim
  // uneven.
  const Inside inner = insideEllipse(n.head, n.rx() * 0.72, n.ry() * 0.45, tilt - 0.35);
  // The longer radius bounds the height as well, because a tilted ellipse reaches higher than its
  // short radius.
  c.shape(
      n.head.x - n.rx(), n.head.y - n.rx(), n.head.x + n.rx(), n.head.y + n.rx(),
      [&](double x, double y) { return outer(x, y) && !(n.hollow && inner(x, y)); }, colour);
  // The stem starts inside the head so that the two join without a gap.
  const double join = n.ry() * 0.3;
  // An upward stem ends just above the head's centre and a downward one starts just below it, so
  // both have the length stemLength - join.
  const double top = n.stemUp ? n.head.y - n.stemLength : n.head.y + join;
  c.rect(n.stemX() - n.stemWidth() / 2, top, n.stemWidth(), n.stemLength - join, colour);
}

// A quaver's flag, hanging from the top of an upward stem.
void drawFlag(Canvas& c, const Note& n, Colour colour) {
  // In units of the note's size, from the stem's top left corner.
  static constexpr Point shape[] = {{0, 0},      {0.5, 0},    {0.8, 0.75}, {1.8, 1.65}, {2.05, 2.7},
                                    {1.65, 3.8}, {1.7, 2.65}, {1.25, 1.9}, {0, 1.35}};
  // stemEnd lies on the stem's middle line, so half the width is taken off below to reach its left
  // corner.
  const Point top = n.stemEnd();
  std::vector<Point> points;
  for (Point p : shape) points.push_back({top.x - n.stemWidth() / 2 + p.x * n.size, top.y + p.y * n.size});
  c.polygon(points, colour);
}

// A soft round light whose strength falls off towards its edge.
void glow(Canvas& c, Point centre, double radius, Colour colour, double strength) {
  // The square makes the light fade to nothing at the rim, with no visible edge: halfway out, a
  // strength of 0.45 is down to about 0.11.
  c.disc(centre, radius, [=](double x, double y) {
    const double t = 1 - std::hypot(x - centre.x, y - centre.y) / radius;
    return withAlpha(colour, strength * t * t);
  });
}

// The monitor draws 7-pixel cells over this picture whose last row and
// column are gaps; pitch p owns the column from x = 7(p + 1).
constexpr int kMonitorWidth = 905, kMonitorHeight = 325;
constexpr int kCell = 7;
constexpr int kPitchCount = 128;
// The keyboard fills the rows between the MIDI-out pitch summary's gap row
// and the MIDI-in band's first gap row.
constexpr int kKeysTop = 120, kKeysBottom = 205;
constexpr int kAllNotesOffWidth = 14;

// Pitch 0 starts at x = 7, after one spare column. The pitch past the last, 128, gives 903, where
// drawKeyboard puts its closing line.
int keyLeft(int pitch) { return kCell * (pitch + 1); }

// Pitches count semitones from a C at 0, so the remainder by 12 is the place within the octave.
bool isBlackKey(int pitch) {
  switch (pitch % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
      return true;
    default:
      return false;
  }
}

// Each band's lines share its tint: JPEG keeps less colour detail than
// brightness, and thin lines of another hue would come back smeared.
struct GridBand {
  Colour background, gap, octave;
};
constexpr GridBand kMidiOutBand{{12, 14, 24}, {38, 42, 54}, {78, 86, 106}};
constexpr GridBand kMidiInBand{{10, 20, 16}, {34, 48, 42}, {70, 96, 86}};

Colour monitorGrid(int x, int y) {
  const bool midiIn = y >= kKeysBottom;
  const GridBand& band = midiIn ? kMidiInBand : kMidiOutBand;
  // The keyboard's rows need no grid: drawAllNotesOff covers x from 0 to 13 and drawKeyboard from
  // 14 to 903, which leaves only the last column in this colour.
  if (y >= kKeysTop && !midiIn) return band.background;
  // The MIDI-in cells start at y = 213, out of step with the MIDI-out ones.
  const bool gapRow = (midiIn ? y - kKeysBottom : y) % kCell == 0;
  const bool gapColumn = x % kCell == 0;
  // Undoes keyLeft: x = 91 gives 91 / 7 - 1 = 12, a C. Tested before the gap rows, so that an
  // octave line runs through them unbroken.
  if (gapColumn && x >= keyLeft(0) && (x / kCell - 1) % 12 == 0) return band.octave;
  return gapRow || gapColumn ? band.gap : band.background;
}

void drawKeyboard(Canvas& c) {
  constexpr int height = kKeysBottom - kKeysTop;
  // The black keys end at 120 + 85 * 3 / 5 = 171.
  constexpr int blackBottom = kKeysTop + height * 3 / 5;
  const Paint ivory = verticalGradient(kKeysTop, kKeysBottom, Colour{250, 249, 244}, Colour{216, 214, 208});
  const Paint ebony = verticalGradient(kKeysTop, blackBottom, Colour{16, 16, 19}, Colour{64, 64, 70});
  // Starts at 1 because the button of drawAllNotesOff lies over the column of pitch 0.
  for (int pitch = 1; pitch < kPitchCount; ++pitch) {
    const int left = keyLeft(pitch);
    c.rect(left, kKeysTop, 1, height, pitch % 12 == 0 ? Colour{70, 70, 84} : Colour{150, 148, 142});
    // Ivory goes under the black keys too and shows below their shorter ebony part.
    c.rect(left + 1, kKeysTop, kCell - 1, height, ivory);
    if (isBlackKey(pitch)) {
      c.rect(left + 1, kKeysTop, kCell - 1, blackBottom - kKeysTop, ebony);
      c.rect(left + 1, blackBottom, kCell - 1, 1, Colour{160, 156, 148});
    }
    // Middle C stands out from the other octaves' marks.
    if (pitch % 12 == 0)
      c.rect(left + 2, kKeysBottom - 9, 3, 5, pitch == 60 ? Colour{40, 110, 230} : Colour{236, 124, 30});
  }
  c.rect(keyLeft(kPitchCount), kKeysTop, 1, height, Colour{70, 70, 84});
}

void drawAllNotesOff(Canvas& c) {
  constexpr int height = kKeysBottom - kKeysTop;
  // At 14 pixels wide it takes the spare first column and the column of pitch 0.
  c.box(0, kKeysTop, kAllNotesOffWidth, height, Colour{96, 12, 10},
        verticalGradient(kKeysTop, kKeysBottom, Colour{228, 60, 48}, Colour{156, 24, 20}));
  const Point centre{kAllNotesOffWidth / 2.0, kKeysTop + height / 2.0};
  constexpr double arm = 3.2;
  c.segment({centre.x - arm, centre.y - arm}, {centre.x + arm, centre.y + arm}, 1.6, kPaper);
  c.segment({centre.x + arm, centre.y - arm}, {centre.x - arm, centre.y + arm}, 1.6, kPaper);
}
}  // namespace

wxImage drawToolPicture(ToolPicture which) {
  Canvas c(kToolPictureWidth, kToolPictureHeight, true);
  // A value without a case leaves the picture fully transparent.
  switch (which) {
    case ToolPicture::open:
      drawOpen(c);
      break;
    case ToolPicture::save:
      floppy(c, 1, 0, 14);
      break;
    case ToolPicture::saveAll:
      // The rear disk comes first, so that the front one covers their overlap; the two sheets of
      // the copy picture follow the same order.
      floppy(c, 5, 0, 10);
      floppy(c, 1, 5, 10);
      break;
    case ToolPicture::copy:
      sheet(c, 1, 0, 9, 11);
      sheet(c, 6, 4, 9, 11);
      break;
    case ToolPicture::cut:
      drawCut(c);
      break;
    case ToolPicture::paste:
      drawPaste(c);
      break;
    case ToolPicture::newChild:
      drawNewChild(c);
      break;
    case ToolPicture::newSibling:
      drawNewSibling(c);
      break;
    case ToolPicture::transposeDown:
      drawTransposeDown(c);
      break;
    case ToolPicture::transposeUp:
      drawTransposeUp(c);
      break;
    case ToolPicture::play:
      drawPlay(c);
      break;
    case ToolPicture::stop:
      drawStop(c);
      break;
  }
  return c.take();
}

wxImage drawFrameIcon() {
  Canvas c(32, 32, true);
  // The pixels outside the rounded corners stay transparent.
  c.roundedRect(0, 0, 32, 32, 6, verticalGradient(0, 32, Colour{64, 110, 220}, Colour{120, 52, 168}));
  for (int i = 0; i < 5; ++i) c.rect(4, 8 + 4 * i, 24, 1, Colour{255, 255, 255, 120});
  // A shadow first, so the note stands off the staff.
  for (auto [offset, colour] : {std::pair{0.8, Colour{20, 10, 50, 110}}, std::pair{0.0, Colour{255, 250, 236}}}) {
    // Stem and flag are computed from the head, so moving the head by the offset moves the whole
    // note. The stem ends at y = 21 - 16 = 5, above the top staff line at 8.
    const Note quaver{{13 + offset, 21 + offset}, 3.3, 16};
    drawNote(c, quaver, colour);
    drawFlag(c, quaver, colour);
  }
  return c.take();
}

wxImage drawSplash() {
  constexpr int width = 480, height = 300;
  Canvas c(width, height, false);
  c.rect(0, 0, width, height, [](double x, double y) {
    // The mean of the two fractions runs from 0 at the top left to 1 at the bottom right, which
    // makes the gradient diagonal.
    const double t = (x / width + y / height) / 2;
    return mix(Colour{16, 22, 58}, Colour{74, 28, 102}, t);
  });
  glow(c, {370, 70}, 190, Colour{80, 150, 255}, 0.45);
  glow(c, {90, 250}, 170, Colour{220, 80, 200}, 0.35);
  glow(c, {250, 160}, 120, Colour{255, 200, 120}, 0.15);

  // Small stars scattered by a fixed sequence, so every run draws them alike.
  std::uint32_t seed = 12345;
  auto next = [&seed](int range) {
    // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The lowest 8 bits are
    // dropped below, as they repeat after short periods in a generator of this kind.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int i = 0; i < 40; ++i) {
    // Braces evaluate from left to right, so x takes its number from the sequence before y does.
    const Point at{static_cast<double>(next(width)), static_cast<double>(next(height))};
    // Radii run from 0.8 to 2.3 and opacities from 0.15 to 0.64.
    c.disc(at, 0.8 + next(10) / 6.0, withAlpha(Colour{255, 255, 255}, 0.15 + next(50) / 100.0));
  }

  // The staff fades in and out at its ends.
  constexpr double staffLeft = 30, staffRight = 450, spacing = 20, bottomLine = 190;
  const Paint staffPaint = [=](double x, double) {
    // The distance to the nearer end, in units of the 60 pixels the fade takes: 30 pixels in, the
    // staff has half of its 0.75 opacity.
    const double edge = std::min(x - staffLeft, staffRight - x) / 60;
    return withAlpha(Colour{235, 235, 255}, 0.75 * std::clamp(edge, 0.0, 1.0));
  };
  // The lines are centred on y = 190, 170, 150, 130 and 110.
  for (int i = 0; i < 5; ++i) c.rect(staffLeft, bottomLine - spacing * i - 1, staffRight - staffLeft, 2, staffPaint);

  // Heads sit on staff positions counted in half spaces from the bottom line.
  constexpr double size = 9, stem = 3.5 * spacing;
  // Even steps fall on lines and odd ones between them: step 3 gives y = 160, and step 9 gives
  // 100, just above the top line.
  auto noteAt = [&](double x, int step, bool stemUp = true, bool hollow = false) {
    return Note{{x, bottomLine - step * spacing / 2}, size, stem, stemUp, hollow};
  };
  const Note notes[] = {noteAt(120, 3), noteAt(200, 5), noteAt(260, 7), noteAt(330, 4, true, true),
                        noteAt(400, 9, false)};
  // The two quavers share a beam.
  const Note& beamFrom = notes[1];
  const Note& beamTo = notes[2];
  // The whole shadow pass is finished before the light one, so no shadow falls on a note or on the
  // beam.
  for (auto [offset, colour] : {std::pair{3.0, Colour{10, 0, 30, 90}}, std::pair{0.0, Colour{252, 244, 226}}}) {
    // Each note is a copy, so the offset does not add up over the passes, and the beam below still
    // starts from unmoved notes.
    for (Note n : notes) {
      n.head = {n.head.x + offset, n.head.y + offset};
      drawNote(c, n, colour);
    }
    // From the left edge of the first stem to the right edge of the second, so that the beam
    // closes flush with both.
    const double left = beamFrom.stemX() - beamFrom.stemWidth() / 2 + offset;
    const double right = beamTo.stemX() + beamTo.stemWidth() / 2 + offset;
    // Equal stems make the beam follow the heads: they lie at y = 140 and 120, so its top rises
    // from 70 to 50.
    const double top0 = beamFrom.stemEnd().y + offset, top1 = beamTo.stemEnd().y + offset;
    const double thickness = spacing * 0.45;
    c.polygon({{left, top0}, {right, top1}, {right, top1 + thickness}, {left, top0 + thickness}}, colour);
  }
  return c.take();
}

wxImage drawMonitorPicture() {
  // Without an alpha channel, as the grid paints the full area.
  Canvas c(kMonitorWidth, kMonitorHeight, false);
  // The paint is asked at pixel centres, so the casts turn 7.5 into column 7. The grid must come
  // first, since the keyboard and the button are laid over it.
  c.rect(0, 0, kMonitorWidth, kMonitorHeight,
         [](double x, double y) { return monitorGrid(static_cast<int>(x), static_cast<int>(y)); });
  drawKeyboard(c);
  drawAllNotesOff(c);
  return c.take();
}

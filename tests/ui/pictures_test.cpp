// The pictures the program draws: the tool bar's are each the size the bar
// expects, drawn on a transparent background and told apart from one
// another; the icon is a rounded square; the monitor's keyboard and grid line
// up with the cells the monitor draws over them; and the committed JPEGs are
// still what their generator draws.

#include "ui/pictures.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Pairs a picture with the name printed when a check on it fails. The name plays no part in the
// drawing.
struct ToolCase {
  ToolPicture which;
  const char* name;
};

constexpr ToolCase kToolCases[] = {
    {ToolPicture::open, "open"},
    {ToolPicture::save, "save"},
    {ToolPicture::saveAll, "saveAll"},
    {ToolPicture::copy, "copy"},
    {ToolPicture::cut, "cut"},
    {ToolPicture::paste, "paste"},
    {ToolPicture::newChild, "newChild"},
    {ToolPicture::newSibling, "newSibling"},
    {ToolPicture::transposeDown, "transposeDown"},
    {ToolPicture::transposeUp, "transposeUp"},
    {ToolPicture::play, "play"},
    {ToolPicture::stop, "stop"},
};
// A picture added to the set without a row here stops the build. The pairwise test also relies on
// this, as it sizes its array by kToolPictureCount and indexes this table with the same positions.
static_assert(std::size(kToolCases) == kToolPictureCount);

// The width is widened before the multiplication, so the product is computed in size_t rather than
// int.
size_t pixelCount(const wxImage& image) { return static_cast<size_t>(image.GetWidth()) * image.GetHeight(); }

// Compares byte for byte, without tolerance. Colour and transparency live in separate buffers,
// three bytes and one byte a pixel, so each is compared by itself.
bool samePixels(const wxImage& a, const wxImage& b) {
  // This has to come first: both comparisons below take their length from `a` alone and would read
  // past the end of a smaller `b`.
  if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha()) return false;
  if (std::memcmp(a.GetData(), b.GetData(), 3 * pixelCount(a)) != 0) return false;
  return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixelCount(a)) == 0;
}

// Pixels whose alpha is exactly `alpha`.
size_t pixelsWithAlpha(const wxImage& image, unsigned char alpha) {
  size_t count = 0;
  // The image must have an alpha channel, since GetAlpha() returns null without one. The caller
  // asserts HasAlpha() before it counts.
  for (size_t i = 0; i < pixelCount(image); ++i) count += image.GetAlpha()[i] == alpha ? 1 : 0;
  return count;
}

TEST(ToolPictureSet, EachFitsTheBarAndShowsOnItsBackground) {
  for (const ToolCase& tool : kToolCases) {
    SCOPED_TRACE(tool.name);
    const wxImage picture = drawToolPicture(tool.which);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetWidth(), 16);
    EXPECT_EQ(picture.GetHeight(), 15);
    ASSERT_TRUE(picture.HasAlpha());
    EXPECT_GT(pixelsWithAlpha(picture, 0), 0u) << "no background shows through";
    // 16 by 15 is 240 pixels, so at least 25 of them must be fully opaque. Half-transparent edge
    // pixels count neither here nor as background.
    EXPECT_GT(pixelsWithAlpha(picture, 255), pixelCount(picture) / 10) << "too little is drawn to be seen";
    // Draws the picture a second time and compares, which catches a drawing that depends on
    // leftover state or uninitialised pixels.
    EXPECT_TRUE(samePixels(picture, drawToolPicture(tool.which))) << "the same pixels every time";
  }
}

TEST(ToolPictureSet, NoTwoToolsLookAlike) {
  std::array<wxImage, kToolPictureCount> pictures;
  for (size_t i = 0; i < pictures.size(); ++i) pictures[i] = drawToolPicture(kToolCases[i].which);
  // Starting j after i visits each pair once and skips a picture against itself: 12 pictures make
  // 66 comparisons.
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_FALSE(samePixels(pictures[i], pictures[j])) << kToolCases[i].name << " and " << kToolCases[j].name;
}

TEST(FrameIcon, IsARoundedSquareOfThirtyTwoPixels) {
  const wxImage icon = drawFrameIcon();
  ASSERT_TRUE(icon.IsOk());
  ASSERT_EQ(icon.GetWidth(), 32);
  ASSERT_EQ(icon.GetHeight(), 32);
  // Stops the test here on failure, because the spots below read the alpha channel.
  ASSERT_TRUE(icon.HasAlpha());
  struct Spot {
    int x, y;
    bool opaque;
  };
  // The four corners must be cut away completely while the middles of the top, left and right
  // edges stay solid. Together they tell a rounded square that fills the image from a full square,
  // and from one drawn with a border around it.
  const Spot spots[] = {{0, 0, false}, {31, 0, false}, {0, 31, false}, {31, 31, false},
                        {16, 0, true}, {0, 16, true},  {16, 16, true}, {31, 16, true}};
  for (const Spot& spot : spots)
    EXPECT_EQ(icon.GetAlpha(spot.x, spot.y), spot.opaque ? 255 : 0) << spot.x << "," << spot.y;
}

TEST(Splash, IsOpaqueAndSizedForTheStartUpWindow) {
  const wxImage splash = drawSplash();
  ASSERT_TRUE(splash.IsOk());
  EXPECT_EQ(splash.GetWidth(), 480);
  EXPECT_EQ(splash.GetHeight(), 300);
  EXPECT_FALSE(splash.HasAlpha());
}

TEST(MonitorPicture, IsOpaqueAndSizedForTheMonitorsClientArea) {
  const wxImage picture = drawMonitorPicture();
  ASSERT_TRUE(picture.IsOk());
  EXPECT_EQ(picture.GetWidth(), 905);
  EXPECT_EQ(picture.GetHeight(), 325);
  EXPECT_FALSE(picture.HasAlpha());
}

// The mean of the three channels, from 0 for black to 255 for white, with the fraction dropped.
int brightness(const wxImage& image, int x, int y) {
  return (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3;
}

// How far red stands above the mean of green and blue. Any grey gives 0 and pure red 255, so a
// light key doesn't pass for a red one.
int redness(const wxImage& image, int x, int y) {
  return image.GetRed(x, y) - (image.GetGreen(x, y) + image.GetBlue(x, y)) / 2;
}

// The spread between the strongest and weakest channel: 0 for any grey, whatever its brightness.
// The braced list makes minmax return values, not references to the temporaries.
int colourfulness(const wxImage& image, int x, int y) {
  const auto [low, high] = std::minmax({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
  return high - low;
}

TEST(MonitorPicture, KeysAndGapsLineUpWithTheMonitorsCells) {
  // Pitch p's column starts at x = 7(p + 1); MIDI-out row c's cell at
  // y = 1 + 7c and MIDI-in row c's at y = 213 + 7c, each with its last row
  // and column a gap.
  struct Spot {
    int x, y;
  };
  // Says that `measure` at `more` must exceed `measure` at `less` by at least `margin`. Comparing
  // two spots of one picture leaves the exact shades free to change.
  struct Case {
    const char* what;
    Spot more, less;
    int (*measure)(const wxImage&, int, int);
    int margin;
  };
  // The gap columns sampled, x = 427, 441 and 462, are 7 × 61, 7 × 63 and 7 × 66. The gap rows are
  // the seventh of their cells: 42 is 1 + 7 × 5 + 6 and 240 is 213 + 7 × 3 + 6. Moving the grid by
  // one pixel swaps a gap with an inside, which the margins of 10 and 30 show.
  const Case cases[] = {
      {"high up, a white key (D) is lighter than a black one (C#)", {444, 130}, {437, 130}, brightness, 100},
      {"a black key's column is light at the bottom of the keyboard", {437, 195}, {437, 130}, brightness, 100},
      {"the last pixel of E's column is lighter than the line before F", {461, 190}, {462, 190}, brightness, 30},
      {"the first pixel of F's column is lighter than the line before it", {463, 190}, {462, 190}, brightness, 30},
      {"a MIDI-out cell's gap column is lighter than its inside", {441, 39}, {440, 39}, brightness, 10},
      {"a MIDI-out cell's gap row is lighter than its inside", {437, 42}, {437, 41}, brightness, 10},
      {"a MIDI-in cell's gap row is lighter than its inside", {437, 240}, {437, 239}, brightness, 10},
      {"the gap before a C is lighter than the gap before a D", {427, 39}, {441, 39}, brightness, 10},
      {"the all-notes-off zone is red beside the keys", {3, 130}, {444, 130}, redness, 80},
      {"a C key carries a coloured mark a D key lacks", {430, 198}, {444, 198}, colourfulness, 60},
  };
  const wxImage picture = drawMonitorPicture();
  for (const Case& c : cases) {
    const int more = c.measure(picture, c.more.x, c.more.y);
    const int less = c.measure(picture, c.less.x, c.less.y);
    EXPECT_GE(more, less + c.margin) << c.what;
  }
}

TEST(CommittedPictures, EachJpegIsWhatTheGeneratorDraws) {
  // Another test in the same program may have registered the handler already, so it is looked up
  // first. wxImage takes ownership of the new one and deletes it at cleanup.
  if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr) wxImage::AddHandler(new wxJPEGHandler);
  struct Case {
    const char* file;
    wxImage (*draw)();
  };
  const Case cases[] = {
      {"splash.jpg", drawSplash},
      {"clavier.jpg", drawMonitorPicture},
  };
  // JPEG loses a little; a changed drawing moves far more than that.
  constexpr double kMeanDifferenceBound = 3;
  // In the order of the bytes of a pixel, so that `channel` serves both as an offset into the data
  // and as an index here.
  const char* channels[] = {"red", "green", "blue"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(SORV_RESOURCES_DIR "/") + c.file;
    const wxImage committed(path, wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(committed.IsOk()) << path;
    const wxImage drawn = c.draw();
    // The loop takes its length from the drawn picture and indexes both buffers with it, so a
    // difference in size must end the test.
    ASSERT_EQ(committed.GetSize(), drawn.GetSize());
    for (int channel = 0; channel < 3; ++channel) {
      long total = 0;
      // The data is interleaved, three bytes a pixel, so 3 * i + channel walks one channel. The
      // bytes are promoted to int before the subtraction, which lets the difference go negative
      // before abs.
      for (size_t i = 0; i < pixelCount(drawn); ++i)
        total += std::abs(committed.GetData()[3 * i + channel] - drawn.GetData()[3 * i + channel]);
      // Each channel is judged alone, so a shift in one colour isn't thinned out by the other two.
      // For the splash, 480 × 300 = 144000 pixels, a total of 432000 already fails.
      const double mean = static_cast<double>(total) / pixelCount(drawn);
      EXPECT_LT(mean, kMeanDifferenceBound) << channels[channel];
    }
  }
}
}  // namespace

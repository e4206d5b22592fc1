// Saved window positions brought back onto a display of 1920 by 1080.

#include "ui/screen_clamps.h"

#include <gtest/gtest.h>

namespace {
const wxSize kDisplay(1920, 1080);

TEST(ScreenClamps, APointOffTheDisplayTakesTheDefault) {
  struct Case {
    int x, y;
    int expectedX, expectedY;
    bool kept;
  };
  const Case cases[] = {
      {-1, -1, -1, -1, true},  // not set
      {5000, 20, 10, 20, false}, {20, 1080, 20, 10, false}, {0, 0, 10, 10, false},     {1, 1079, 1, 1079, true},
      {1919, 1, 1919, 1, true},  {1920, 5, 10, 5, false},   {-5, 300, 10, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    int x = c.x, y = c.y;
    EXPECT_EQ(clampPointToScreen(x, y, 10, kDisplay), c.kept);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
}

TEST(ScreenClamps, ASizeOffTheDisplayTakesTheDisplayLessTheDefault) {
  struct Case {
    wxRect saved;
    wxRect expected;
    bool kept;
  };
  const Case cases[] = {
      {{10, 10, 900, 650}, {10, 10, 900, 650}, true},    {{-1, -1, -1, -1}, {-1, -1, -1, -1}, true},
      {{10, 10, 5, 650}, {10, 10, 1910, 650}, false},    {{10, 10, 900, 10}, {10, 10, 900, 1070}, false},
      {{10, 10, 11, 11}, {10, 10, 11, 11}, true},        {{10, 10, 1920, 1080}, {10, 10, 1910, 1070}, false},
      {{5000, 10, 900, 650}, {10, 10, 900, 650}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved.x << "," << c.saved.y << " " << c.saved.width << "x" << c.saved.height);
    int x = c.saved.x, y = c.saved.y, width = c.saved.width, height = c.saved.height;
    EXPECT_EQ(clampRectToScreen(x, y, width, height, 10, kDisplay), c.kept);
    EXPECT_EQ(wxRect(x, y, width, height), c.expected);
  }
}

TEST(ScreenClamps, ASecondWindowGoesBesideTheMainOne) {
  struct Case {
    wxRect main;
    wxRect expected;
  };
  const Case cases[] = {
      {{10, 10, 900, 650}, {920, 10, 700, 500}},      // room on the right
      {{1000, 30, 900, 650}, {290, 30, 700, 500}},    // room only on the left
      {{300, 800, 900, 200}, {1210, 580, 700, 500}},  // kept on the display below
      {{10, 10, 1500, 900}, {1520, 10, 400, 500}},    // narrowed into the free side
      {{600, 10, 1000, 900}, {0, 10, 590, 500}},      // the left side is the wider
      {{10, 10, 1700, 900}, {1220, 580, 700, 500}},   // no side wide enough: the corner it covers least
      {{510, 10, 700, 650}, {1220, 10, 700, 500}},    // just enough on the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.main.x << "," << c.main.y << " " << c.main.width << "x" << c.main.height);
    EXPECT_EQ(placeBeside(c.main, wxSize(700, 500), 10, kDisplay), c.expected);
  }
}

// The monitor, whose size is its grid's.
TEST(ScreenClamps, AWindowThatKeepsItsSizeGoesApartFromTheMainOne) {
  const wxSize monitor(907, 372);
  struct Case {
    wxRect main;
    wxPoint expected;
  };
  const Case cases[] = {
      {{10, 10, 900, 650}, {10, 670}},      // below
      {{10, 10, 900, 688}, {10, 708}},      // just enough below
      {{10, 10, 900, 689}, {920, 10}},      // one row short: to its right
      {{1000, 400, 900, 650}, {1000, 18}},  // above
      {{1000, 200, 900, 650}, {83, 200}},   // to its left
      {{10, 10, 1400, 1000}, {1013, 708}},  // no room: the corner
      {{1500, 10, 400, 650}, {1013, 670}},  // lined up as far as the display lets it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.main.x << "," << c.main.y << " " << c.main.width << "x" << c.main.height);
    const wxPoint place = placeApart(c.main, monitor, 10, kDisplay);
    EXPECT_EQ(place, c.expected);
    EXPECT_TRUE(wxRect(kDisplay).Contains(wxRect(place, monitor)));
  }
}

// A first start on a narrow display: the main window leaves a side free.
TEST(ScreenClamps, AFirstStartLeavesRoomBesideTheMainWindow) {
  struct Case {
    wxRect main;
    wxSize display;
    int width;
  };
  const Case cases[] = {
      {{10, 10, 900, 650}, {1920, 1080}, 900},  // room already
      {{10, 10, 900, 650}, {1280, 1024}, 900},  // just the least side
      {{10, 10, 900, 650}, {1024, 768}, 694},   // narrowed
      {{10, 10, 580, 650}, {600, 800}, 580},    // too narrow for both: whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.display.x << "x" << c.display.y);
    const int width = widthLeavingASide(c.main, 10, c.display);
    EXPECT_EQ(width, c.width);
    const wxRect main(c.main.GetPosition(), wxSize(width, c.main.height));
    if (width != c.main.width) {
      EXPECT_FALSE(main.Intersects(placeBeside(main, wxSize(700, 500), 10, c.display)));
    }
  }
}

TEST(ScreenClamps, AStoredPlaceThatHidesMostOfTheMainWindowIsKnown) {
  const wxRect main(10, 10, 898, 625);
  struct Case {
    wxRect other;
    bool covers;
  };
  const Case cases[] = {
      {{10, 10, 900, 700}, true},    // the reported start
      {{920, 10, 700, 500}, false},  // beside
      {{458, 10, 700, 700}, true},   // just over half
      {{459, 10, 700, 700}, false},  // exactly half
      {{10, 400, 898, 500}, false},  // the lower part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.other.x << "," << c.other.y << " " << c.other.width << "x" << c.other.height);
    EXPECT_EQ(coversMostOf(main, c.other), c.covers);
  }
}
}  // namespace

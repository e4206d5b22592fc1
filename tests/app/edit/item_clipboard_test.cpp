// The item clipboard holds its own copy of what was copied, and a copy it
// cannot make leaves what it held.

#include "app/edit/item_clipboard.h"

#include <gtest/gtest.h>

#include "app/trees/tree_item_kinds.h"
#include "engine/records/curves_programmes.h"

namespace {
TEST(ItemClipboard, HoldsItsOwnCopyUntilAnotherReplacesIt) {
  SliderRecord slider;
  slider.name = "first";
  ItemClipboard clipboard;
  EXPECT_EQ(clipboard.kind(), -1);
  EXPECT_FALSE(clipboard.holds(kindSlider));
  ASSERT_TRUE(clipboard.copy(kindSlider, &slider, -1));
  slider.name = "changed after the copy";
  ASSERT_TRUE(clipboard.holds(kindSlider));
  EXPECT_NE(clipboard.record(), &slider);
  EXPECT_EQ(static_cast<const SliderRecord*>(clipboard.record())->name, "first");

  // Kinds that have no copy: the clipboard keeps the slider.
  for (int kind : {int{kindHardwareRoot}, int{kindUserRoot}, -1}) {
    EXPECT_FALSE(clipboard.copy(kind, &slider, -1)) << kind;
    EXPECT_TRUE(clipboard.holds(kindSlider)) << kind;
    EXPECT_EQ(static_cast<const SliderRecord*>(clipboard.record())->name, "first") << kind;
  }

  clipboard.clear();
  EXPECT_EQ(clipboard.kind(), -1);
  EXPECT_EQ(clipboard.record(), nullptr);
  EXPECT_FALSE(clipboard.holds(kindSlider));
}
}  // namespace

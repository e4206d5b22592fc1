/*
 * Feeds one registry successive port listings: a name keeps its number even while absent, new
 * names are added at the end, and presence follows the latest listing alone.
 */
#include "platform/midi/device_registry.h"

#include <gtest/gtest.h>

using platform::midi::DeviceRegistry;

TEST(DeviceRegistry, NamesKeepTheNumberTheyFirstGot) {
  struct Case {
    std::vector<std::string> present;
    std::vector<std::string> expectedNames;
    std::vector<bool> expectedPresent;
  };
  // One registry through successive listings of the system's ports.
  const Case steps[] = {
      {{"a", "b"}, {"a", "b"}, {true, true}},
      {{"c", "b"}, {"a", "b", "c"}, {false, true, true}},  // a left, c came, listed first
      {{}, {"a", "b", "c"}, {false, false, false}},
      {{"b", "a", "d"}, {"a", "b", "c", "d"}, {true, true, false, true}},
  };
  DeviceRegistry registry;
  for (const Case& step : steps) {
    registry.update(step.present);
    // Absent names count too, so the empty listing still leaves three. A wrong count ends the test
    // before the loop indexes past the expected vectors.
    ASSERT_EQ(registry.count(), static_cast<int>(step.expectedNames.size()));
    for (int i = 0; i < registry.count(); ++i) {
      EXPECT_EQ(registry.name(i), step.expectedNames[i]);
      EXPECT_EQ(registry.present(i), step.expectedPresent[i]) << step.expectedNames[i];
    }
  }
  EXPECT_EQ(registry.name(-1), "");
  EXPECT_EQ(registry.name(registry.count()), "");
  EXPECT_FALSE(registry.present(registry.count()));
}

#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  return RUN_ALL_TESTS();
}

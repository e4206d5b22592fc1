#include <gtest/gtest.h>
#include <wx/init.h>

// JACK's metadata store (Berkeley DB) keeps what it allocated when it cannot
// open its files, which another test's server may have just removed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdb-5.3.so\n"; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  return RUN_ALL_TESTS();
}

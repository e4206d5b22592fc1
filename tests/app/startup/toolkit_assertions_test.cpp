// A toolkit assertion in the program goes to the log, not to a dialog.

#include "app/startup/toolkit_assertions.h"

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/image.h>

#include "tests/support/log_capture.h"

namespace {
TEST(ToolkitAssertions, AFailedAssertionIsLogged) {
  LogCapture log;
  const wxAssertHandler_t previous = wxSetAssertHandler(logToolkitAssertion);
  const wxImage picture(4, 4);
  picture.GetRed(64, 64);
  wxSetAssertHandler(previous);
  EXPECT_EQ(log.count(wxLOG_Debug, "invalid image coordinates"), 1);
}
}  // namespace

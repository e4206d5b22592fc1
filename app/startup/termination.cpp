#include "app/startup/termination.h"

#include <wx/app.h>

#include <future>
#include <memory>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "app/startup/shutdown.h"

bool storeConfigurationBeforeTermination(std::chrono::milliseconds limit) {
  wxAppConsole* app = wxTheApp;
  if (!app) return false;
  auto stored = std::make_shared<std::promise<bool>>();
  std::future<bool> done = stored->get_future();
  app->CallAfter([stored] {
    tavuDurmelin* frame = mainFrame;
    stored->set_value(frame && storeConfiguration(*frame));
  });
  return done.wait_for(limit) == std::future_status::ready && done.get();
}

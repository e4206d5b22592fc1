#include "panel/plugin_choice.h"

#include <algorithm>
#include <vector>

#include "app/config_store.h"
#include "app/main_frame.h"
#include "app/window_globals.h"
#include "engine/audio/plugin_trust.h"

void allowPluginChosenInDialog(const std::string& file) {
  if (file.empty()) return;
  allowPlugin(file);
  tavuDurmelin* frame = mainFrame;
  if (!frame || !frame->configStore) return;
  // What is stored stays: without a gate the running list is empty.
  std::vector<std::string> allowed = allowedPlugins();
  for (const std::string& stored : readAllowedPlugins(*frame->configStore))
    if (std::find(allowed.begin(), allowed.end(), stored) == allowed.end()) allowed.push_back(stored);
  writeAllowedPlugins(*frame->configStore, allowed);
  frame->configStore->Flush();
}

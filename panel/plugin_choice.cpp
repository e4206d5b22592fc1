/*
 * Adds a plug-in file to the running program's allowed list, then stores the union of that list
 * and the one already stored.
 */
#include "panel/plugin_choice.h"

#include <algorithm>
#include <vector>

#include "engine/audio/plugin_trust.h"
#include "ui/config_store.h"
#include "ui/shell_services.h"

void allowPluginChosenInDialog(const std::string& file) {
  if (file.empty()) return;
  allowPlugin(file);
  wxConfigBase* config = shell().configStore();
  if (!config) return;
  // What is stored stays: without a gate the running list is empty.
  std::vector<std::string> allowed = allowedPlugins();
  for (const std::string& stored : readAllowedPlugins(*config))
    if (std::find(allowed.begin(), allowed.end(), stored) == allowed.end()) allowed.push_back(stored);
  writeAllowedPlugins(*config, allowed);
  // Flushed here so that the choice does not wait for the program's end.
  config->Flush();
}

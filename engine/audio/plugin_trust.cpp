/*
 * Decides which plug-in files may open, from one process-wide state that each function here locks.
 * Allowed paths are resolved before they are stored or compared, so two spellings of one file
 * match. Refused files keep the spelling they were asked with, until takeRefusedPlugins hands them
 * over.
 */
#include "engine/audio/plugin_trust.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {
struct Trust {
  std::mutex mutex;
  std::optional<std::vector<std::string>> allowed;  // none: no gate
  std::vector<std::string> refused;
};

Trust& trust() {
  static Trust state;
  return state;
}

// One file, however a document spells its path.
std::string sameFile(const std::string& file) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(file, error);
  // A path that cannot be resolved is compared as written.
  return error ? file : path.string();
}

void addOnce(std::vector<std::string>& files, const std::string& file) {
  if (std::ranges::find(files, file) == files.end()) files.push_back(file);
}
}  // namespace

void requireAllowedPlugins(const std::optional<std::vector<std::string>>& files) {
  Trust& t = trust();
  std::lock_guard lock(t.mutex);
  t.allowed.reset();
  t.refused.clear();
  // No list lifts the gate, while an empty list refuses every file.
  if (!files) return;
  t.allowed.emplace();
  for (const std::string& file : *files) addOnce(*t.allowed, sameFile(file));
}

void allowPlugin(const std::string& file) {
  Trust& t = trust();
  std::lock_guard lock(t.mutex);
  // Without a gate there is nothing to add to: creating the list here would shut out every other
  // file.
  if (t.allowed) addOnce(*t.allowed, sameFile(file));
}

void disallowPlugin(const std::string& file) {
  Trust& t = trust();
  std::lock_guard lock(t.mutex);
  if (t.allowed) std::erase(*t.allowed, sameFile(file));
}

std::vector<std::string> allowedPlugins() {
  Trust& t = trust();
  std::lock_guard lock(t.mutex);
  return t.allowed.value_or(std::vector<std::string>{});
}

bool mayOpenPlugin(const std::string& file) {
  Trust& t = trust();
  std::lock_guard lock(t.mutex);
  if (!t.allowed || std::ranges::find(*t.allowed, sameFile(file)) != t.allowed->end()) return true;
  addOnce(t.refused, file);
  return false;
}

std::vector<std::string> takeRefusedPlugins() {
  Trust& t = trust();
  std::lock_guard lock(t.mutex);
  return std::exchange(t.refused, {});
}

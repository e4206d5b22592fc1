/*
 * Picks a bank path from one shared table; the larger bank needs its file present at the call, the
 * standard path is returned untested.
 */
#include "engine/default_banks.h"

#include <filesystem>
#include <system_error>

DefaultBanks& defaultBanks() {
  static DefaultBanks banks;
  return banks;
}

bool bankInstalled(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string defaultBankFor(bool highQuality) {
  const DefaultBanks& banks = defaultBanks();
  return highQuality && bankInstalled(banks.highQuality) ? banks.highQuality : banks.standard;
}

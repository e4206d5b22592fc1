#pragma once
// A fresh temporary folder for a test, removed with what it holds.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  // A moved-from folder owns nothing and removes nothing.
  TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFolder& operator=(TempFolder&&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The names of everything in the folder, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

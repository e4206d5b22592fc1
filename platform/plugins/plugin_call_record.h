#pragma once
// Which plug-ins were inside a call when the process died. The record is a
// file mapped into memory: a call's mark is a store into the mapping, safe
// on the render thread, and the system keeps it in the file however the
// process ends, killed or crashed.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform::plugins {

class PluginCallRecord {
 public:
  // Control thread: `path` made anew (emptied) and mapped; null when it
  // cannot be.
  static std::unique_ptr<PluginCallRecord> create(const std::string& path);
  // Control thread: the plug-in files that the record at `path` shows
  // inside a call. False when `path` holds no record (missing, empty or
  // damaged).
  static bool read(const std::string& path, std::vector<std::string>& inCall);

  // Unmaps it: no line may be used afterwards.
  ~PluginCallRecord();
  PluginCallRecord(const PluginCallRecord&) = delete;
  PluginCallRecord& operator=(const PluginCallRecord&) = delete;

  // Control thread: a line for the plug-in of `file` while it is loaded;
  // -1 when all are taken (its calls then go unrecorded).
  int claim(const std::string& file);
  void release(int line);
  // Any thread, never blocks nor allocates: a call into the plug-in of
  // `line` begins or ends. Calls may overlap.
  void enter(int line);
  void leave(int line);

  struct Layout;

 private:
  explicit PluginCallRecord(Layout* layout) : layout_(layout) {}
  Layout* layout_;
};

// The record that plug-ins loaded from now on write to; none, no record.
// It must outlive every plug-in loaded while it was installed.
void installPluginCallRecord(PluginCallRecord* record);
PluginCallRecord* installedPluginCallRecord();

}  // namespace platform::plugins

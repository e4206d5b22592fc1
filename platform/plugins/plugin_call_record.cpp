/*
 * Keeps a small memory-mapped file of the plug-in libraries that have calls under way, so that the
 * marks outlive a crash of the process. A line is claimed for a library, its count rises and falls
 * around each call, and releasing frees the line. At the next start read() lists the files whose
 * count stayed above zero; it must run before create() on the same path, which empties the file.
 */
#include "platform/plugins/plugin_call_record.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace platform::plugins {

namespace {
constexpr char kMagic[8] = {'S', 'V', 'C', 'A', 'L', 'L', 'S', '1'};
constexpr int kLines = 16;
constexpr int kPathBytes = 1016;

std::atomic<PluginCallRecord*> installed{nullptr};
}  // namespace

struct PluginCallRecord::Layout {
  char magic[8];
  struct Line {
    std::int32_t used;   // 0 free, 1 named
    std::int32_t calls;  // how many calls are under way
    char file[kPathBytes];
  } lines[kLines];
};

std::unique_ptr<PluginCallRecord> PluginCallRecord::create(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  void* mapped = MAP_FAILED;
  // The file grows with zero bytes, so every line starts out free with no calls.
  if (::ftruncate(fd, sizeof(Layout)) == 0)
    mapped = ::mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return nullptr;
  auto* layout = static_cast<Layout*>(mapped);
  std::memcpy(layout->magic, kMagic, sizeof kMagic);
  return std::unique_ptr<PluginCallRecord>(new PluginCallRecord(layout));
}

bool PluginCallRecord::read(const std::string& path, std::vector<std::string>& inCall) {
  inCall.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto layout = std::make_unique<Layout>();
  const bool whole = ::read(fd, layout.get(), sizeof(Layout)) == static_cast<ssize_t>(sizeof(Layout));
  ::close(fd);
  if (!whole || std::memcmp(layout->magic, kMagic, sizeof kMagic) != 0) return false;
  for (const Layout::Line& line : layout->lines)
    if (line.used == 1 && line.calls > 0) inCall.emplace_back(line.file, strnlen(line.file, kPathBytes));
  return true;
}

PluginCallRecord::~PluginCallRecord() { ::munmap(layout_, sizeof(Layout)); }

int PluginCallRecord::claim(const std::string& file) {
  for (int index = 0; index < kLines; ++index) {
    Layout::Line& line = layout_->lines[index];
    std::int32_t free = 0;
    // 2 holds the line while it is being named: other claims look for 0 and read() for 1, so both
    // pass it over.
    if (!std::atomic_ref(line.used).compare_exchange_strong(free, 2)) continue;
    // Named before it counts as taken, so that a reader never sees half a
    // name.
    std::memset(line.file, 0, kPathBytes);
    file.copy(line.file, kPathBytes - 1);
    std::atomic_ref(line.calls).store(0);
    std::atomic_ref(line.used).store(1);
    return index;
  }
  // With all lines taken the plug-in goes unmarked: enter, leave and release ignore -1.
  return -1;
}

void PluginCallRecord::release(int line) {
  if (line >= 0 && line < kLines) std::atomic_ref(layout_->lines[line].used).store(0);
}

// A count rather than a flag: a hung block is entered twice, so if it returns late, 2 drops to 1
// and still shows.
void PluginCallRecord::enter(int line) {
  if (line >= 0 && line < kLines) std::atomic_ref(layout_->lines[line].calls).fetch_add(1);
}

void PluginCallRecord::leave(int line) {
  if (line >= 0 && line < kLines) std::atomic_ref(layout_->lines[line].calls).fetch_sub(1);
}

void installPluginCallRecord(PluginCallRecord* record) { installed.store(record); }

PluginCallRecord* installedPluginCallRecord() { return installed.load(); }

}  // namespace platform::plugins

// The record of which plug-ins are inside a call, as the next start reads
// it after a run that crashed in one, hung in one, or ended between calls.

#include "platform/plugins/plugin_call_record.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/plugins/plugin.h"
#include "tests/plugins/tiny_fault.h"
#include "tests/plugins/tiny_plugin_probes.h"
#include "tests/support/temp_folder.h"

using platform::plugins::Plugin;
using platform::plugins::PluginCallRecord;

namespace {

constexpr int kBlock = 256;

std::unique_ptr<Plugin> load(const char* path) {
  platform::Problem error;
  auto plugin = Plugin::load(path, 48000, kBlock, error);
  EXPECT_TRUE(plugin) << path << ": " << error;
  return plugin;
}

std::vector<std::string> inCall(const std::string& path) {
  std::vector<std::string> files;
  EXPECT_TRUE(PluginCallRecord::read(path, files));
  return files;
}

// The record installed for one test, taken back with it.
class RecordedCalls : public testing::Test {
 protected:
  void SetUp() override {
    record = PluginCallRecord::create(path);
    ASSERT_TRUE(record);
    platform::plugins::installPluginCallRecord(record.get());
  }
  void TearDown() override { platform::plugins::installPluginCallRecord(nullptr); }

  TempFolder folder;
  const std::string path = folder.file("running.tmp");
  std::unique_ptr<PluginCallRecord> record;
};

// The child loads an instrument and an effect and crashes in the
// instrument's block; only the instrument is named.
TEST_F(RecordedCalls, ACrashInABlockNamesThePlugInThatWasProcessing) {
  // Forked, the child writes the record this test reads.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(
      {
        auto effect = load(SORV_TINY_EFFECT);
        auto instrument = load(SORV_TINY_INSTRUMENT);
        std::vector<float> stereo(2 * kBlock);
        effect->process(stereo.data(), kBlock);
        TinyFault fault(SORV_TINY_INSTRUMENT);
        fault.set(kTinyCrashInBlocks);
        instrument->process(stereo.data(), kBlock);
      },
      "");
  EXPECT_EQ(inCall(path), std::vector<std::string>{SORV_TINY_INSTRUMENT});
}

// A block held inside the plug-in, as one that hangs: named while it is
// under way, no longer once it has returned or once the plug-in is closed.
TEST_F(RecordedCalls, APlugInIsNamedOnlyWhileACallIntoItIsUnderWay) {
  auto instrument = load(SORV_TINY_INSTRUMENT);
  auto effect = load(SORV_TINY_EFFECT);
  ASSERT_TRUE(instrument && effect);
  EXPECT_TRUE(inCall(path).empty()) << "loaded, between calls";

  void* library = dlopen(SORV_TINY_INSTRUMENT, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  auto hold = reinterpret_cast<TinyPluginHold>(dlsym(library, kTinyPluginHold));
  auto held = reinterpret_cast<TinyPluginHeldCalls>(dlsym(library, kTinyPluginHeldCalls));
  dlclose(library);
  hold(kTinyHoldBlocks);
  std::thread render([&] {
    std::vector<float> stereo(2 * kBlock);
    instrument->process(stereo.data(), kBlock);
  });
  for (int wait = 0; wait < 500 && held() == 0; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(inCall(path), std::vector<std::string>{SORV_TINY_INSTRUMENT});
  hold(0);
  render.join();
  EXPECT_TRUE(inCall(path).empty()) << "the block returned";

  instrument.reset();
  effect.reset();
  EXPECT_TRUE(inCall(path).empty());
}

TEST(PluginCallRecordFile, OnlyARecordReadsAsOne) {
  TempFolder folder;
  std::ofstream{folder.file("empty")};
  std::ofstream{folder.file("text")} << "a marker of another kind, longer than nothing";
  std::vector<std::string> files{"left over"};
  for (const char* name : {"missing", "empty", "text"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(PluginCallRecord::read(folder.file(name), files));
    EXPECT_TRUE(files.empty());
  }
  ASSERT_TRUE(PluginCallRecord::create(folder.file("made")));
  EXPECT_TRUE(PluginCallRecord::read(folder.file("made"), files));
  EXPECT_TRUE(files.empty());
}

}  // namespace

// A block that hangs keeps its plug-in named for good: once the plug-in
// counts as hung, after the block returns after all, and after the plug-in
// is closed, so that the next start finds it as after a crash.
TEST_F(RecordedCalls, APlugInWhoseBlockHungStaysNamed) {
  auto instrument = load(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(instrument);
  TinyHang hang(SORV_TINY_INSTRUMENT);
  ASSERT_TRUE(hang.from(1));
  std::vector<float> stereo(2 * kBlock);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!instrument->hung() && std::chrono::steady_clock::now() < end) {
    instrument->process(stereo.data(), kBlock);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(instrument->hung());
  const std::vector<std::string> named{SORV_TINY_INSTRUMENT};
  EXPECT_EQ(inCall(path), named) << "hung";
  hang.from(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(inCall(path), named) << "its block returned after all";
  instrument.reset();
  EXPECT_EQ(inCall(path), named) << "closed";
}

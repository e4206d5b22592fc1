// Settings posted by one thread while another takes them.

#include "platform/sound/settings_mailbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace {
// Every word of a post holds the post's number, so a value pieced together
// from two posts shows it.
struct Numbered {
  std::array<int, 32> words;
};
}  // namespace

TEST(SettingsMailbox, ATakenValueIsAlwaysOneWholePostAndNeverAnOlderOne) {
  constexpr int kTakes = 5000;
  platform::sound::SettingsMailbox<Numbered> mailbox;
  std::atomic<bool> stop{false};
  std::atomic<int> posted{0};
  std::thread control([&] {
    Numbered value;
    for (int post = 1; !stop; ++post) {
      value.words.fill(post);
      mailbox.post(value);
      posted = post;
    }
  });
  int last = 0;
  int torn = 0;
  int backwards = 0;
  Numbered value;
  for (int taken = 0; taken < kTakes;) {
    if (!mailbox.take(value)) continue;
    ++taken;
    if (std::any_of(value.words.begin(), value.words.end(), [&](int word) { return word != value.words[0]; })) ++torn;
    if (value.words[0] <= last) ++backwards;
    last = value.words[0];
  }
  stop = true;
  control.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  // What was posted last is taken once.
  if (last != posted) {
    ASSERT_TRUE(mailbox.take(value));
    EXPECT_EQ(value.words[0], posted);
  }
  EXPECT_FALSE(mailbox.take(value));
}

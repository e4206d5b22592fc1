// The engine on stage allocates nothing per gesture: a key handed to the
// MIDI input, interpreted on the engine thread and sent to an output port
// touches no heap on any thread. Every operator new and delete of this
// binary is counted while a gesture kind is played a thousand times.

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/translation.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench/timing_backend.h"
#include "engine/engine_locks.h"
#include "engine/midi/gui_message_ring.h"
#include "engine/solution.h"
#include "engine/status_message.h"
#include "platform/midi/midi_ports.h"
#include "tests/support/counted_heap.h"
#include "tests/support/stage_engine.h"

namespace {
std::atomic<bool> counting{false};
// The driving thread plays the keyboard: its count is the input side (port
// layer and input callback); the engine thread is among the others.
thread_local bool onDrivingThread = false;
std::atomic<std::uint64_t> inputSideAllocations{0};
std::atomic<std::uint64_t> engineSideAllocations{0};
std::atomic<std::uint64_t> releases{0};
std::atomic<std::size_t> firstSize{0};

void noteAllocation(std::size_t size) {
  if (!counting.load(std::memory_order_relaxed)) return;
  (onDrivingThread ? inputSideAllocations : engineSideAllocations).fetch_add(1, std::memory_order_relaxed);
  std::size_t none = 0;
  firstSize.compare_exchange_strong(none, size, std::memory_order_relaxed);
}

void noteRelease() {
  if (counting.load(std::memory_order_relaxed)) releases.fetch_add(1, std::memory_order_relaxed);
}

// The status texts as a translator would give them.
constexpr std::pair<const char*, const char*> kTranslations[] = {
    {"Selecteur de style dans le translateur", "Style selected in the translator"},
    {"Selecteur de sequence dans le translateur", "Sequence stepped in the translator"},
    {"Transpose +1/2 ton", "Transpose up a half tone"},
    {"Transpose -1/2 ton", "Transpose down a half tone"},
    {"Tap tempo", "Tempo tapped"},
};

// A message catalogue file in memory: the header entry (its character set)
// and the texts above.
std::vector<char> messageCatalogue() {
  std::vector<std::pair<std::string, std::string>> entries = {{"", "Content-Type: text/plain; charset=UTF-8\n"}};
  for (auto [id, text] : kTranslations) entries.emplace_back(id, text);
  const auto n = static_cast<std::uint32_t>(entries.size());
  const std::uint32_t originals = 28, translations = originals + 8 * n;
  std::vector<std::uint32_t> words = {0x950412de, 0, n, originals, translations, 0, translations + 8 * n};
  std::string strings;
  std::uint32_t offset = translations + 8 * n;
  for (bool translated : {false, true}) {
    for (const auto& entry : entries) {
      const std::string& s = translated ? entry.second : entry.first;
      words.push_back(static_cast<std::uint32_t>(s.size()));
      words.push_back(offset + static_cast<std::uint32_t>(strings.size()));
      strings += s;
      strings += '\0';
    }
  }
  std::vector<char> file(words.size() * 4);
  std::memcpy(file.data(), words.data(), file.size());
  file.insert(file.end(), strings.begin(), strings.end());
  return file;
}

class CatalogueInMemory final : public wxTranslationsLoader {
 public:
  wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
    return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(file_.data(), file_.size()), domain);
  }
  wxArrayString GetAvailableTranslations(const wxString&) const override {
    wxArrayString languages;
    languages.Add("en");
    return languages;
  }

 private:
  std::vector<char> file_ = messageCatalogue();
};

std::string translationOf(const char* id) {
  for (auto [from, to] : kTranslations)
    if (std::strcmp(from, id) == 0) return to;
  return id;
}

ChordRecord threeNotes(int root) {
  ChordRecord chord;
  for (int interval : {0, 4, 7}) chord.listenote.insert(nullptr, -1)->pitch = root + interval;
  return chord;
}

// One kind of gesture: its two keys pressed and released in turn, the
// messages that each press and each release sends, and the status text the
// second key leaves (null: none).
struct Gesture {
  const char* name;
  std::array<std::uint8_t, 2> keys;
  std::uint64_t pressSends;
  std::uint64_t releaseSends;
  const char* status;
};

void PrintTo(const Gesture& gesture, std::ostream* out) { *out << gesture.name; }

constexpr std::uint8_t kSequenceKey = 36;
constexpr std::array<std::uint8_t, 2> kStyleKeys = {30, 31};
constexpr std::uint8_t kTransposeUpKey = 24, kTransposeDownKey = 25, kTapTempoKey = 26;

const Gesture kGestures[] = {
    {"directPlay", {60, 64}, 1, 1, nullptr},
    {"sequenceStep", {kSequenceKey, kSequenceKey}, 3, 3, "Selecteur de sequence dans le translateur"},
    {"cellEnteredByStyleChange", kStyleKeys, 3, 3, "Selecteur de style dans le translateur"},
    // The transposition and tap keys also play: the note marks when the
    // engine is done.
    {"transposition", {kTransposeUpKey, kTransposeDownKey}, 1, 1, "Transpose -1/2 ton"},
    {"tapTempo", {kTapTempoKey, kTapTempoKey}, 1, 1, "Tap tempo"},
};

// The engine as it runs on stage over the timing backend, shared by every
// gesture kind, with a catalogue installed before it starts.
class HotPath : public testing::TestWithParam<Gesture> {
 protected:
  static void SetUpTestSuite() {
    counted_heap::setHooks(noteAllocation, noteRelease);
    auto* translations = new wxTranslations;
    translations->SetLoader(new CatalogueInMemory);
    translations->SetLanguage("en");
    wxTranslations::Set(translations);
    ASSERT_TRUE(translations->AddCatalog("sorvalinte", wxLANGUAGE_FRENCH));

    auto owned = std::make_unique<TimingBackend>();
    backend = owned.get();
    platform::midi::installBackend(std::move(owned));
    stage = new StageEngine;
    buildDocuments();
    ASSERT_TRUE(stage->start());
    onDrivingThread = true;
  }

  static void TearDownTestSuite() {
    delete stage;
    stage = nullptr;
    platform::midi::installBackend(nullptr);
    wxTranslations::Set(nullptr);
  }

  static void buildDocuments() {
    TavuSolution& solution = *currentSolution;
    TavuUtilisateur& user = *solution.user;
    SequenceRecord* sequence = user.listesequence.insert(nullptr, -1);
    sequence->selecteur.note.pitch = kSequenceKey;
    for (int root : {60, 62, 64, 65}) {
      ChordRecord chord = threeNotes(root);
      sequence->listechord.insert(&chord, -1);
    }
    for (int s = 0; s < 2; ++s) {
      StyleRecord* style = solution.translator->listestyle.insert(nullptr, -1);
      style->selecteur.note.pitch = kStyleKeys[s];
      CellRecord* cell = style->listecellule.insert(nullptr, -1);
      cell->defaut = 1;
      cell->chord = threeNotes(48 + 5 * s);
    }
    user.transposeup.note.pitch = kTransposeUpKey;
    user.transposeup.midithru = 1;
    user.transposedown.note.pitch = kTransposeDownKey;
    user.transposedown.midithru = 1;
    user.taptempo.note.pitch = kTapTempoKey;
    user.taptempo.midithru = 1;
  }

  // Both keys pressed and released `times` times each, the window taking
  // what the engine shows meanwhile.
  static void play(const Gesture& gesture, int times) {
    for (int i = 0; i < times; ++i) {
      for (std::uint8_t key : gesture.keys) {
        backend->playAndWait(0x90, key, 100, gesture.pressSends);
        backend->playAndWait(0x80, key, 0, gesture.releaseSends);
      }
      for (GuiMessage message; guiMessageRing.pop(message);) {
      }
    }
    // The engine thread may still be ending the last dispatch.
    lockEngineMutex();
    unlockEngineMutex();
  }

  static inline TimingBackend* backend = nullptr;
  static inline StageEngine* stage = nullptr;
};

TEST_P(HotPath, AThousandGesturesAllocateNothing) {
  ASSERT_TRUE(stage && stage->events.running());
  const Gesture& gesture = GetParam();
  play(gesture, 50);  // first-time work: lazily built tables, caches
  inputSideAllocations = 0;
  engineSideAllocations = 0;
  releases = 0;
  firstSize = 0;
  counting = true;
  play(gesture, 500);
  counting = false;
  EXPECT_EQ(inputSideAllocations, 0u) << "allocations on the input side; the first was " << firstSize << " bytes";
  EXPECT_EQ(engineSideAllocations, 0u) << "allocations on other threads; the first was " << firstSize << " bytes";
  EXPECT_EQ(releases, 0u) << "deletes";
  if (gesture.status) {
    EXPECT_EQ(statusMessage(), translationOf(gesture.status));
  }
}

INSTANTIATE_TEST_SUITE_P(Gestures, HotPath, testing::ValuesIn(kGestures),
                         [](const testing::TestParamInfo<Gesture>& info) { return std::string(info.param.name); });

}  // namespace

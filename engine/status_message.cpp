/*
 * Keeps the latest status message and builds its text when asked. A built-in message is held as an
 * index and a number, so it follows a later change of translation, while free text is held as
 * given. Setting, translating and reading touch the same variables, each under logMutex.
 */
#include "engine/status_message.h"

#include <wx/translation.h>

#include <array>
#include <mutex>
#include <tuple>

#include "engine/engine_locks.h"

namespace {
// The count relies on midiClockLate being the last StatusText: a text added after it needs this
// line changed and a key at the same position in kKeys.
constexpr std::size_t kTexts = static_cast<std::size_t>(StatusText::midiClockLate) + 1;

// The program's own texts, which are also their translation keys, in the
// order of StatusText.
constexpr std::array<const char*, kTexts> kKeys = {
    wxTRANSLATE("Selecteur de style dans le translateur"),
    wxTRANSLATE("Selecteur de cellule dans le translateur"),
    wxTRANSLATE("Selecteur de sequence dans le translateur"),
    wxTRANSLATE("Selecteur de mapping dans le translateur"),
    wxTRANSLATE("Transpose +1/2 ton"),
    wxTRANSLATE("Transpose -1/2 ton"),
    wxTRANSLATE("Tap tempo"),
    wxTRANSLATE("All Note Off"),
    wxTRANSLATE("Joue partition - voie %d - : Parasite (cf. option \"Antiparasite\")"),
    wxTRANSLATE("Joue partition - voie %d - : Inactif (cf. option \"Mode alterne\")"),
    wxTRANSLATE("Tick du tempo sur Midi-Out dans le passe (%d) : PC trop lent. Reglez la resolution du tempo dans le "
                "materiel."),
};

// Under logMutex. Untranslated until the first translateStatusTexts().
std::array<std::string, kTexts> texts =
    std::apply([](auto... key) { return std::array<std::string, kTexts>{key...}; }, kKeys);
constexpr int kOwnText = -2;
int shown = -1;  // a StatusText, kOwnText, or -1 none
int shownNumber = 0;
std::string ownText;
}  // namespace

void translateStatusTexts() {
  std::array<std::string, kTexts> translated;
  // The lookups run outside the lock, so other threads wait only for the swap.
  for (std::size_t i = 0; i < kTexts; ++i) translated[i] = wxGetTranslation(kKeys[i]).utf8_string();
  std::lock_guard lock(logMutex);
  texts.swap(translated);
}

void setStatusMessage(StatusText text, int number) {
  std::lock_guard lock(logMutex);
  shown = static_cast<int>(text);
  shownNumber = number;
}

void setStatusMessage(const std::string& text) {
  std::lock_guard lock(logMutex);
  shown = kOwnText;
  ownText = text;
}

std::string statusMessage() {
  std::lock_guard lock(logMutex);
  if (shown == kOwnText) return ownText;
  if (shown < 0) return std::string();
  // A copy, so the stored text keeps its %d for the next number. A text without %d ignores the
  // number.
  std::string text = texts[shown];
  if (std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(shownNumber));
  return text;
}

#pragma once
// Chooses files in place of a user: each answer in turn, a cancel when none
// is left; keeps what each choice offered.

#include <deque>
#include <optional>
#include <vector>

#include "ui/file_chooser.h"

class ScriptedChooser : public FileChooser {
 public:
  bool choose(wxWindow*, const FileChoice& choice, wxString& path) override {
    asked.push_back(choice);
    if (answers.empty()) return false;
    const std::optional<wxString> answer = answers.front();
    answers.pop_front();
    if (!answer) return false;
    path = *answer;
    return true;
  }
  std::deque<std::optional<wxString>> answers;  // nullopt: cancel
  std::vector<FileChoice> asked;
};

#pragma once
// Answers the program's modal dialogs in place of a user, in order, and
// keeps what each asked.

#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class DialogAnswers : public wxModalDialogHook {
 public:
  struct Answer {
    int code;            // what ShowModal returns: wxID_YES, wxID_OK, wxID_CANCEL...; wxID_NONE shows it
    int selection = -1;  // the choice made in a choice dialog
    // When set, the dialog is shown and this works it from inside its modal
    // loop; a dialog still open afterwards is cancelled.
    std::function<void(wxDialog&)> drive = nullptr;
  };
  struct Asked {
    std::string title;
    std::string message;
    long style = 0;  // a message box's buttons, default and icon
  };

  DialogAnswers() { Register(); }
  void give(Answer answer) { answers_.push_back(answer); }
  const std::vector<Asked>& asked() const { return asked_; }
  // Runs as each dialog comes, before it is answered.
  std::function<void()> onAsk;
  void clear() {
    asked_.clear();
    answers_.clear();
  }

 protected:
  // A dialog with no answer left is cancelled.
  int Enter(wxDialog* dialog) override;

 private:
  std::deque<Answer> answers_;
  std::vector<Asked> asked_;
};

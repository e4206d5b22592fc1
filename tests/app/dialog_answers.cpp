/*
 * Answers each modal dialog from a queue instead of a user, after recording its title and message;
 * an empty queue answers Cancel.
 */
#include "tests/app/dialog_answers.h"

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/msgdlg.h>

int DialogAnswers::Enter(wxDialog* dialog) {
  Asked asked{dialog->GetTitle().utf8_string(), ""};
  if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog)) {
    asked.message = message->GetMessage().utf8_string();
    asked.style = message->GetMessageDialogStyle();
  }
  asked_.push_back(asked);
  if (onAsk) onAsk();
  if (answers_.empty()) return wxID_CANCEL;
  const Answer answer = answers_.front();
  answers_.pop_front();
  if (answer.drive) {
    // Returning wxID_NONE lets the dialog really open; drive then runs inside its event loop, and
    // a dialog it leaves open is cancelled.
    wxTheApp->CallAfter([dialog, drive = answer.drive] {
      drive(*dialog);
      if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    });
    return wxID_NONE;
  }
  if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog); choice && answer.selection >= 0)
    choice->SetSelection(answer.selection);
  return answer.code;
}

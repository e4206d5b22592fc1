#pragma once
// The log's box for the player: what a flush brings (errors, warnings,
// messages) shown in one box that does not hold the windows behind it, so
// that nothing on stage waits for it and the program can always be closed
// (the toolkit drops a window manager's close while a modal box is up). A
// flush while the box is open adds to it the lines it does not show yet:
// no line shows twice in one box.
// While a modal window holds the input (the assistant, a question) nothing
// could answer the box, and a box over a question would take the key meant
// for it: what comes then waits until it is gone.

#include <wx/dialog.h>
#include <wx/generic/logg.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class ErrorBoxLog : public wxLogGui {
 public:
  // The box shown now, if any.
  wxDialog* box() const { return box_; }

  // Holds the box back while it lives, then shows what came meanwhile.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    ErrorBoxLog* log_;
  };

 private:
  void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override;
  void DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt& severities, const wxArrayLong& times,
                                 const wxString& title, int style) override;
  void show(const wxArrayString& messages, const wxString& title, int style);
  void hold(const wxArrayString& messages, const wxString& title, int style);
  void showHeld();

  // Looks again, while a modal window holds back what came.
  class Retry : public wxTimer {
   public:
    explicit Retry(ErrorBoxLog& log) : log_(log) {}
    void Notify() override;

   private:
    ErrorBoxLog& log_;
  };

  wxWeakRef<wxDialog> box_;
  wxArrayString shown_;  // the lines in the box now
  int holds_ = 0;
  wxArrayString held_;  // the lines waiting for the box
  wxString heldTitle_;
  int heldStyle_ = 0;
  Retry retry_{*this};
};

#include "app/shell/error_box_log.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "app/shell/main_frame.h"
#include "app/shell/window_globals.h"
#include "ui/translate.h"

namespace {
constexpr int kTextId = 1;
constexpr int kRetryMs = 200;

// A question, the assistant or a file chooser up.
bool aModalWindowIsUp() {
  GList* windows = gtk_window_list_toplevels();
  bool up = false;
  for (GList* at = windows; at && !up; at = at->next)
    up = gtk_window_get_modal(GTK_WINDOW(at->data)) && gtk_widget_get_visible(GTK_WIDGET(at->data));
  g_list_free(windows);
  return up;
}

wxArtID iconOf(int style) {
  if (style & wxICON_ERROR) return wxART_ERROR;
  if (style & wxICON_WARNING) return wxART_WARNING;
  return wxART_INFORMATION;
}

wxDialog* makeBox(const wxString& title, int style) {
  // The main window, not the first top window: that may be one on its way
  // out, which would take the box with it.
  wxWindow* parent = mainFrame;
  if (!parent) parent = wxTheApp->GetTopWindow();
  auto* box = new wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(560, 280),
                           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* text = new wxTextCtrl(box, kTextId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
  auto* ok = new wxButton(box, wxID_OK, tr("OK"));
  ok->Bind(wxEVT_BUTTON, [box](wxCommandEvent&) { box->Destroy(); });
  box->Bind(wxEVT_CLOSE_WINDOW, [box](wxCloseEvent&) { box->Destroy(); });
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticBitmap(box, wxID_ANY, wxArtProvider::GetBitmap(iconOf(style), wxART_MESSAGE_BOX)), 0, wxALL, 10);
  row->Add(text, 1, wxEXPAND | wxTOP | wxRIGHT, 10);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(row, 1, wxEXPAND);
  column->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
  box->SetSizer(column);
  ok->SetDefault();
  return box;
}

// The lines of `messages` that `seen` lacks, added to it in the order they
// come; a blank line is none. Two paths may report the same fact in the
// same words, and a message may end with a line break.
wxArrayString newLines(const wxArrayString& messages, wxArrayString& seen) {
  wxArrayString added;
  for (const wxString& message : messages)
    for (wxString line : wxSplit(message, '\n', '\0')) {
      line.Trim();
      if (line.empty() || seen.Index(line) != wxNOT_FOUND) continue;
      seen.Add(line);
      added.Add(line);
    }
  return added;
}

// A box mapped before its window is would go under it when the window
// manager maps that window (the report of a first start, held through the
// assistant, comes before the main window shows): it waits for the window.
void showOverParent(wxDialog& box) {
  GtkWidget* parent = box.GetParent() ? box.GetParent()->GetHandle() : nullptr;
  if (!parent || gtk_widget_get_mapped(parent)) {
    box.Show();
    box.Raise();
    return;
  }
  auto mapped = +[](GtkWidget* widget, GdkEvent*, gpointer data) -> gboolean {
    g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
    if (wxDialog* waiting = *static_cast<wxWeakRef<wxDialog>*>(data)) {
      waiting->Show();
      waiting->Raise();
    }
    return FALSE;
  };
  auto forget = +[](gpointer data, GClosure*) { delete static_cast<wxWeakRef<wxDialog>*>(data); };
  g_signal_connect_data(parent, "map-event", G_CALLBACK(mapped), new wxWeakRef<wxDialog>(&box), forget,
                        GConnectFlags(0));
}
}  // namespace

void ErrorBoxLog::DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) {
  wxArrayString messages;
  messages.Add(message);
  show(messages, title, style);
}

void ErrorBoxLog::DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt&, const wxArrayLong&,
                                            const wxString& title, int style) {
  show(messages, title, style);
}

void ErrorBoxLog::hold(const wxArrayString& messages, const wxString& title, int style) {
  newLines(messages, held_);
  heldTitle_ = title;
  heldStyle_ |= style;
}

void ErrorBoxLog::showHeld() {
  wxArrayString held;
  held.swap(held_);
  const int style = heldStyle_;
  heldStyle_ = 0;
  show(held, heldTitle_, style);
}

void ErrorBoxLog::Retry::Notify() {
  if (log_.holds_ > 0) return;  // the hold's end shows them
  if (aModalWindowIsUp())
    StartOnce(kRetryMs);
  else
    log_.showHeld();
}

void ErrorBoxLog::show(const wxArrayString& messages, const wxString& title, int style) {
  if (holds_ > 0) {
    hold(messages, title, style);
    return;
  }
  if (aModalWindowIsUp()) {
    hold(messages, title, style);
    if (!retry_.IsRunning()) retry_.StartOnce(kRetryMs);
    return;
  }
  if (!box_) {
    box_ = makeBox(title, style);
    shown_.clear();
  }
  auto* text = static_cast<wxTextCtrl*>(box_->FindWindow(kTextId));
  // A device that fails at each restart says it once.
  for (const wxString& line : newLines(messages, shown_)) text->AppendText((text->IsEmpty() ? "" : "\n") + line);
  showOverParent(*box_);
}

ErrorBoxLog::Hold::Hold() : log_(dynamic_cast<ErrorBoxLog*>(wxLog::GetActiveTarget())) {
  if (!log_) return;
  ++log_->holds_;
  // A box already up could not be answered either.
  if (log_->box_) log_->box_->Hide();
}

ErrorBoxLog::Hold::~Hold() {
  if (!log_) return;
  // What the log still buffers joins what was held.
  if (log_->holds_ == 1) wxLog::FlushActive();
  if (--log_->holds_ > 0) return;
  if (log_->held_.empty()) {
    if (log_->box_) showOverParent(*log_->box_);
    return;
  }
  log_->showHeld();
}

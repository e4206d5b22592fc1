/*
 * Turns a problem into one line of text by translating each reason's format, filling in its parts
 * and joining the results with semicolons.
 */
#include "engine/problem_text.h"

#include <wx/intl.h>

namespace {
wxString toldReason(const platform::Reason& reason) {
  const wxString format = wxGetTranslation(reason.text);
  std::vector<wxString> parts;
  for (const std::string& part : reason.parts) parts.push_back(wxString::FromUTF8(part));
  // A translation may put its parts in another order ("%2$s"): the
  // toolkit's formatting places them.
  switch (parts.size()) {
    case 0:
      // Returned without formatting, so a percent sign in a reason that has no parts stays as
      // written.
      return format;
    case 1:
      return wxString::Format(format, parts[0]);
    case 2:
      return wxString::Format(format, parts[0], parts[1]);
    default:
      // Only the first three parts are passed on.
      return wxString::Format(format, parts[0], parts[1], parts[2]);
  }
}
}  // namespace

wxString problemText(const platform::Problem& problem) {
  wxString text;
  for (const platform::Reason& reason : problem.reasons()) {
    if (!text.empty()) text += "; ";
    text += toldReason(reason);
  }
  return text;
}

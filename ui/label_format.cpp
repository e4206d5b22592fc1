/*
 * Splits a format once into its marks and the texts between them, so that filling it needs only
 * appends.
 */
#include "ui/label_format.h"

#include "ui/translate.h"

// "%d/%s" gives the marks "ds" and the pieces "", "/" and "". A "%%" becomes a plain "%" within
// its piece.
LabelFormat::LabelFormat(const wxString& format) : format_(format), pieces_(1) {
  for (auto at = format.begin(); at != format.end(); ++at) {
    if (*at != '%') {
      pieces_.back() += *at;
      continue;
    }
    const auto mark = at + 1;
    if (mark != format.end() && *mark == '%') {
      pieces_.back() += '%';
    } else if (mark != format.end() && (*mark == 'd' || *mark == 's')) {
      marks_ += static_cast<char>(*mark);
      pieces_.emplace_back();
    } else {
      // Widths, flags, positions: no argument list can match this.
      marks_ = "?";
      // The pieces stay incomplete, which is harmless as "?" never equals an argument list's
      // marks.
      return;
    }
    at = mark;
  }
  for (const wxString& piece : pieces_) textLength_ += piece.length();
}

void LabelFormat::append(wxString& out, int value) {
  // Ten digits and a sign need 11 places.
  wchar_t digits[12];
  wchar_t* end = digits + std::size(digits);
  wchar_t* first = end;
  // Unsigned, so that the lowest int has a magnitude.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  // Runs at least once, so that 0 gives "0".
  do {
    *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--first = L'-';
  out.append(first, static_cast<std::size_t>(end - first));
}

wxString formatNameOrDefault(const std::string& name, const char* defaultId) {
  if (!name.empty()) return wxString::FromUTF8(name);
  return defaultId ? wxString::Format("%s", tr(defaultId)) : wxString();
}

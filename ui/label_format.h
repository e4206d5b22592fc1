#pragma once
// A translated text with %d and %s marks, read once and then filled many
// times by plain appends, for the labels a tree makes by the thousand.
// wxString::Format fills it when the text holds any other mark or marks
// that do not match the arguments, so the result is always Format's.

#include <wx/string.h>

#include <concepts>
#include <string>
#include <vector>

// A text argument that writes itself at the end of the label, which spares
// the label a text made apart and then copied.
template <typename T>
concept LabelWriter = std::invocable<const T&, wxString&>;

template <typename T>
concept LabelArgument = std::same_as<T, int> || std::same_as<T, wxString> || LabelWriter<T>;

class LabelFormat {
 public:
  explicit LabelFormat(const wxString& format);

  template <LabelArgument... Args>
  wxString operator()(const Args&... args) const {
    static constexpr char kMarks[] = {(std::same_as<Args, int> ? 'd' : 's')..., '\0'};
    if (marks_ != kMarks) return wxString::Format(format_, asFormatArgument(args)...);
    wxString out;
    out.reserve((textLength_ + ... + roomFor(args)));
    out += pieces_[0];
    std::size_t piece = 0;
    ((append(out, args), out += pieces_[++piece]), ...);
    return out;
  }

 private:
  static void append(wxString& out, int value);
  static void append(wxString& out, const wxString& text) { out += text; }
  static void append(wxString& out, const LabelWriter auto& write) { write(out); }

  // The longest int; a guess for a writer.
  static std::size_t roomFor(int) { return 11; }
  static std::size_t roomFor(const wxString& text) { return text.length(); }
  static std::size_t roomFor(const LabelWriter auto&) { return 32; }

  static int asFormatArgument(int value) { return value; }
  static const wxString& asFormatArgument(const wxString& text) { return text; }
  static wxString asFormatArgument(const LabelWriter auto& write) {
    wxString text;
    write(text);
    return text;
  }

  wxString format_;
  // The marks in order, 'd' or 's'; "?" for a mark of another kind.
  std::string marks_;
  // The text around the marks, one more than the marks.
  std::vector<wxString> pieces_;
  std::size_t textLength_ = 0;
};

// The name, or the translated default when the name is empty.
wxString formatNameOrDefault(const std::string& name, const char* defaultId);

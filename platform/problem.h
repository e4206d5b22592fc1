#pragma once
// Why something failed, for its user to read in their own language: each
// reason is a fixed English text that the catalogues translate, a printf
// format with a %s for each of its parts (a device number, a port, a
// path), which stay apart so that no name or number enters the text.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct Reason {
  const char* text;                // a catalogue identifier
  std::vector<std::string> parts;  // in the order of its %s; three at most
};

class Problem {
 public:
  bool empty() const { return reasons_.empty(); }
  // One reason per attempt that failed, the first tried first.
  const std::vector<Reason>& reasons() const { return reasons_; }
  // A further attempt that failed as well.
  void add(const Problem& other) { reasons_.insert(reasons_.end(), other.reasons_.begin(), other.reasons_.end()); }
  // In English, the reasons joined by "; ": for tests and traces.
  std::string english() const;

 private:
  friend Problem problem(const char* text, std::vector<std::string> parts);
  std::vector<Reason> reasons_;
};

Problem problem(const char* text, std::vector<std::string> parts);

// The one reason `text`, its parts given as strings.
template <typename... Parts>
Problem problem(const char* text, Parts&&... parts) {
  return problem(text, std::vector<std::string>{std::string(std::forward<Parts>(parts))...});
}

// Marks `text` as a reason's identifier where it is kept for a problem
// made later.
constexpr const char* reasonText(const char* text) { return text; }

inline std::ostream& operator<<(std::ostream& out, const Problem& problem) { return out << problem.english(); }

}  // namespace platform

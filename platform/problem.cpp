/*
 * Builds one-reason problems and joins a problem's reasons into one English line.
 */
#include "platform/problem.h"

namespace platform {

Problem problem(const char* text, std::vector<std::string> parts) {
  Problem made;
  made.reasons_.push_back({text, std::move(parts)});
  return made;
}

std::string Problem::english() const {
  std::string text;
  for (const Reason& reason : reasons_) {
    if (!text.empty()) text += "; ";
    std::size_t part = 0;
    for (const char* at = reason.text; *at; ++at) {
      // Parts fill each %s in order; with the single part "4", "%s:%s" gives "4:%s", the surplus
      // %s staying as text.
      if (at[0] == '%' && at[1] == 's' && part < reason.parts.size()) {
        text += reason.parts[part++];
        ++at;
      } else {
        text += *at;
      }
    }
  }
  return text;
}

}  // namespace platform

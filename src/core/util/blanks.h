#pragma once
// Blanks around typed numbers and settings entries: spaces and tabs only.

#include <string_view>

namespace core {

inline bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// `s` without its leading and trailing blanks.
inline std::u16string_view trimBlanks(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace core

#include "core/view/dialog_numbers.h"

#include "core/util/blanks.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace core {
namespace {

// Digits only, at least one. The value saturates at `limit` (so any length
// of digits reads without overflow); `overLimit` tells whether it did.
std::optional<std::uint64_t> readDigits(std::u16string_view s, std::uint64_t limit,
                                        bool& overLimit) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  overLimit = false;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    if (!overLimit) {
      v = v * 10 + static_cast<std::uint64_t>(c - u'0');
      if (v > limit) overLimit = true;
    }
  }
  return overLimit ? limit : v;
}

}  // namespace

int parseTotalCount(std::u16string_view text) {
  bool over = false;
  const std::optional<std::uint64_t> v = readDigits(trimBlanks(text), 0x7fffffffULL, over);
  if (!v || over) return 0;
  return static_cast<int>(std::min<std::uint64_t>(*v, kMaxTotalCount));
}

std::int32_t parseOffsetMs(std::u16string_view text) {
  std::u16string_view s = trimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
    negative = s.front() == u'-';
    s.remove_prefix(1);
  }
  bool over = false;
  const std::optional<std::uint64_t> v = readDigits(s, kMaxOffsetMs + 1, over);
  if (!v) return 0;
  const std::int64_t signedValue = static_cast<std::int64_t>(*v);
  return clampOffsetMs(negative ? -signedValue : signedValue);
}

OffsetShown describeOffset(std::int32_t offsetMs) {
  if (offsetMs > 0) return {OffsetDirection::Earlier, offsetMs};
  if (offsetMs < 0) {
    // The magnitude of the lowest value does not fit; it shows as the highest.
    return {OffsetDirection::Later, offsetMs == INT32_MIN ? INT32_MAX : -offsetMs};
  }
  return {};
}

}  // namespace core

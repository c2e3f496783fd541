#pragma once
// Narrowing a 64-bit sum of millisecond times back to the signed 32-bit range
// that times are kept in.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace core {

// `v` clamped to [INT32_MIN, INT32_MAX].
inline std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace core

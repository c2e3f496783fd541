#include "core/web/web_request.h"

#include <algorithm>
#include <charconv>

namespace core {

RequestTarget updateCheckTarget() {
  return {"/repeater/ver.php", "ver=" + std::string(kProgramVersion)};
}

RequestTarget usageReportTarget(int osMajor, int osMinor) {
  return {"/repeater/usageLog.php", "ver=" + std::string(kProgramVersion) + "&os=" +
                                        std::to_string(osMajor) + "." + std::to_string(osMinor)};
}

int serverPortOrDefault(int configuredPort) {
  return configuredPort >= 1 && configuredPort <= 65535 ? configuredPort : kDefaultServerPort;
}

namespace {

// The decimal number at the start of `text` (which begins with a digit); 0
// when it does not fit an int. `text` is advanced past the digits.
int leadingNumber(std::string_view& text) {
  const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  int value = 0;
  if (std::from_chars(text.data(), text.data() + digits, value).ec != std::errc{}) value = 0;
  text.remove_prefix(digits);
  return value;
}

}  // namespace

OsVersion parseOsVersion(std::string_view release) {
  OsVersion v;
  const auto startsWithDigit = [](std::string_view t) { return !t.empty() && t.front() >= '0' && t.front() <= '9'; };
  if (!startsWithDigit(release)) return v;
  v.major = leadingNumber(release);
  if (!release.starts_with('.')) return v;
  release.remove_prefix(1);
  if (startsWithDigit(release)) v.minor = leadingNumber(release);
  return v;
}

}  // namespace core

#include "core/web/update_answer.h"

namespace core {

namespace {

constexpr std::string_view kTell = "_tell";
constexpr std::string_view kMust = "_must";

// The answer as the fixed buffer holds it: at most kUpdateAnswerBytes bytes,
// ending at the first NUL.
std::string_view asAnswerString(std::string_view received) {
  std::string_view answer = received.substr(0, kUpdateAnswerBytes);
  const std::size_t nul = answer.find('\0');
  return nul == std::string_view::npos ? answer : answer.substr(0, nul);
}

}  // namespace

UpdateNotice decideUpdateNotice(std::string_view received) {
  const std::string_view answer = asAnswerString(received);
  if (answer.starts_with(kTell)) return UpdateNotice::NewVersion;
  if (answer.starts_with(kMust)) return UpdateNotice::Obsolete;
  return UpdateNotice::None;
}

bool updateAnswerSettled(std::string_view received) {
  if (received.size() >= kUpdateAnswerBytes) return true;
  if (received.starts_with(kTell) || received.starts_with(kMust)) return true;
  // Still undecided only while the bytes so far begin one of the markers.
  return !kTell.starts_with(received) && !kMust.starts_with(received);
}

}  // namespace core

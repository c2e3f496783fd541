#pragma once
// What the update check's answer means. Only the first kUpdateAnswerBytes
// bytes of the response body count; they are read as a NUL-terminated byte
// string, and only its beginning matters: "_tell" (tested first) or "_must",
// exactly, in lower case, at the very start. Anything else means nothing.

#include <cstddef>
#include <string_view>

namespace core {

// The notices of the update check. The values are the main window's own
// message numbers for them (never to be taken for the font-size commands that
// carry the same numbers in the menu).
enum class UpdateNotice { None = 0, Obsolete = 32869, NewVersion = 32870 };

inline constexpr std::size_t kUpdateAnswerBytes = 63;

// The notice that `answer` (the body as received, any length) asks for.
UpdateNotice decideUpdateNotice(std::string_view answer);

// True when the bytes received so far fix the notice, so that reading can
// stop: kUpdateAnswerBytes of them, a whole marker, or a beginning that no
// marker has (a NUL byte included).
bool updateAnswerSettled(std::string_view received);

}  // namespace core

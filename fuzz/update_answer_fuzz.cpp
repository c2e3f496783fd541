// Fuzzes the update check's answer: the notice depends only on the first
// kUpdateAnswerBytes bytes, and once the bytes received so far are called
// settled, no further byte can change the notice (so the download may stop
// there).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/web/update_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  const core::UpdateNotice notice = core::decideUpdateNotice(whole);
  if (notice != core::UpdateNotice::None && notice != core::UpdateNotice::Obsolete &&
      notice != core::UpdateNotice::NewVersion) {
    std::abort();
  }
  if (core::decideUpdateNotice(whole.substr(0, core::kUpdateAnswerBytes)) != notice) {
    std::fprintf(stderr, "bytes past the first %zu changed the notice\n", core::kUpdateAnswerBytes);
    std::abort();
  }
  for (std::size_t n = 0; n <= size; ++n) {
    const std::string_view received = whole.substr(0, n);
    if (!core::updateAnswerSettled(received)) continue;
    if (core::decideUpdateNotice(received) != notice) {
      std::fprintf(stderr, "settled after %zu bytes, but later bytes changed the notice\n", n);
      std::abort();
    }
    break;
  }
  if (size >= core::kUpdateAnswerBytes && !core::updateAnswerSettled(whole)) {
    std::fprintf(stderr, "not settled after %zu bytes\n", size);
    std::abort();
  }
  return 0;
}

// Feeds arbitrary bytes to the subtitle reader as if they were a file's
// content, and checks what a successful read promises.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/subtitle/lrc_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  core::SubtitleTable table;
  const int rc =
      core::readLrcBytes(table, std::string_view(reinterpret_cast<const char*>(data), size));
  if (rc != core::kLoadOk && rc != core::kLoadBadContent) __builtin_trap();
  if (table.header.size() > core::kMaxHeaderUnits) __builtin_trap();
  if (table.tagOffsetMs < -core::kMaxTagOffsetMs || table.tagOffsetMs > core::kMaxTagOffsetMs) {
    __builtin_trap();
  }
  if (rc != core::kLoadOk) return 0;
  if (table.lines.empty()) __builtin_trap();
  for (std::size_t k = 0; k < table.lines.size(); ++k) {
    const core::SubtitleLine& line = table.lines[k];
    if (line.text.size() > core::kMaxLineTextUnits) __builtin_trap();
    if (line.text.find_first_of(u"\r\n") != std::u16string::npos) __builtin_trap();
    if (k > 0 && line.startMs < table.lines[k - 1].startMs) __builtin_trap();
  }
  return 0;
}

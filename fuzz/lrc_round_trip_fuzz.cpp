// Reads arbitrary bytes as a subtitle file, writes the table back as save()
// does and reads that again: the second table must be the first as the
// writer stores it. What the writer changes on purpose, and so is compared in
// its written form: the encoding (UTF-16LE, or UTF-8 for a file that would
// otherwise be longer than the reader reads), every time (written as it
// stood in the file, negative as 0, milliseconds below 10 dropped), one line
// per time tag. The header, the offset tag, every text and the order of lines
// must survive exactly. Files the writer makes larger than the reader reads
// are left out: the reader's byte limit cuts them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/subtitle/lrc_reader.h"
#include "core/subtitle/lrc_writer.h"

namespace {

[[noreturn]] void fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "round trip changed %s (line %zu)\n", what, line);
  std::abort();
}

// startMs of a line read back from the written file.
std::int32_t expectedStartMs(const core::SubtitleLine& line, std::int32_t tagOffsetMs) {
  std::int64_t fileMs = std::int64_t{line.startMs} + tagOffsetMs;
  fileMs = std::clamp<std::int64_t>(fileMs, 0, std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(fileMs / 10 * 10 - tagOffsetMs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  core::SubtitleTable first;
  if (core::readLrcBytes(first, std::string_view(reinterpret_cast<const char*>(data), size)) !=
      core::kLoadOk) {
    return 0;
  }
  const std::string written = core::lrcFileBytes(first);
  if (written.size() > core::kMaxLrcBytes) return 0;

  core::SubtitleTable second;
  if (core::readLrcBytes(second, written) != core::kLoadOk) fail("the load result", 0);
  if (second.header != first.header) fail("the header", 0);
  if (second.tagOffsetMs != first.tagOffsetMs) fail("the offset tag", 0);
  if (second.lines.size() != first.lines.size()) fail("the line count", 0);
  for (std::size_t k = 0; k < first.lines.size(); ++k) {
    if (second.lines[k].text != first.lines[k].text) fail("a text", k);
    if (second.lines[k].startMs != expectedStartMs(first.lines[k], first.tagOffsetMs)) {
      fail("a time", k);
    }
  }
  // Written once more, the file is the same: nothing drifts on each save.
  if (core::lrcFileBytes(second) != written) fail("the file on a second save", 0);
  return 0;
}

// Fuzzes the split plan over any subtitle file and any numbers typed into the
// split dialog. The input is a line of dialog text (the four numbers, split at
// ',', and the sentence mode as its first byte) followed by the subtitle
// bytes. The plan must keep to the table: the pieces follow one another line
// by line from the first sentence asked for, each within the table, their
// times the start times of the lines that bound them, "EOF" only after the
// table's last line, and names that carry the piece numbers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/split/split_plan.h"
#include "core/subtitle/lrc_reader.h"

namespace {

[[noreturn]] void fail(const char* what, std::int64_t piece) {
  std::fprintf(stderr, "split plan: %s (piece %lld)\n", what, static_cast<long long>(piece));
  std::abort();
}

// The dialog reads these with readDialogUnsigned and takes them as signed.
std::int32_t dialogNumber(std::string_view field) {
  const std::u16string text(field.begin(), field.end());
  return static_cast<std::int32_t>(core::readDialogUnsigned(text));
}

// Reads "m.s.h" back to hundredths; -1 when it is not that form.
std::int64_t hundredths(const std::string& text) {
  long long m = -1, s = -1, h = -1;
  int used = 0;
  if (std::sscanf(text.c_str(), "%lld.%lld.%lld%n", &m, &s, &h, &used) != 3 ||
      used != static_cast<int>(text.size()) || m < 0 || s < 0 || s > 59 || h < 0 || h > 99) {
    return -1;
  }
  return m * 6000 + s * 100 + h;
}

void checkTime(const std::string& text, std::int32_t ms, std::int64_t piece) {
  const std::int64_t want = ms < 0 ? 0 : ms / 10;
  if (hundredths(text) != want) fail("a time that is not its line's start", piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos || lineEnd == 0) return 0;
  const auto mode = static_cast<core::SentenceMode>(static_cast<unsigned char>(bytes[0]) % 3);
  std::string_view dialog = bytes.substr(1, lineEnd - 1);
  std::int32_t numbers[4] = {0, 0, 0, 0};
  for (std::int32_t& n : numbers) {
    const std::size_t comma = dialog.find(',');
    n = dialogNumber(dialog.substr(0, comma));
    dialog = comma == std::string_view::npos ? std::string_view() : dialog.substr(comma + 1);
  }

  core::SubtitleTable table;
  if (core::readLrcBytes(table, bytes.substr(lineEnd + 1)) != core::kLoadOk) return 0;
  const int sentences = table.sentenceCount(mode);
  const core::SplitParams params =
      core::checkSplitNumbers(numbers[0], numbers[1], numbers[2], numbers[3], sentences);
  if (params.startSentence < 1 || params.startSentence > params.endSentence ||
      params.endSentence > sentences || params.perPiece < 1 || params.startNumber < 0) {
    fail("numbers outside their ranges after the check", 0);
  }
  const std::int64_t pieces = core::pieceCount(params);
  const std::int64_t asked = std::int64_t{params.endSentence} - params.startSentence + 1;
  if (pieces < 1 || pieces > asked || (pieces - 1) * params.perPiece >= asked) {
    fail("a piece count that does not cover the sentences asked for", pieces);
  }

  int expectedFirst = table.linesOfSentence(mode, params.startSentence).first;
  int lastCut = -1;
  for (std::int64_t piece = 1; piece <= pieces; ++piece) {
    const core::PiecePlan plan = core::planPiece(table, mode, params, piece);
    if (plan.firstLine != expectedFirst) fail("a gap or overlap between pieces", piece);
    if (plan.lastLine < plan.firstLine || plan.lastLine >= table.lineCount()) {
      fail("lines outside the table", piece);
    }
    checkTime(plan.startText, table.lineAt(plan.firstLine).startMs, piece);
    if (plan.lastLine + 1 == table.lineCount()) {
      if (plan.endText != "EOF") fail("the table's last line not ending at EOF", piece);
    } else {
      checkTime(plan.endText, table.lineAt(plan.lastLine + 1).startMs, piece);
    }
    if (plan.number != params.startNumber + piece - 1) fail("a wrong piece number", piece);
    const std::u16string name = core::pieceName(u"lesson", plan.number);
    const std::string digits(name.begin() + 7, name.end());
    if (name.compare(0, 7, u"lesson_") != 0 || digits.size() < 4 ||
        std::stoll(digits) != plan.number) {
      fail("a name that does not carry the piece number", piece);
    }
    lastCut = plan.lastLine;
    // Only the last piece may reach the table's last line.
    if (plan.lastLine + 1 == table.lineCount() && piece != pieces) {
      fail("a piece before the last ending at the table's end", piece);
    }
    expectedFirst = plan.lastLine + 1;
  }
  if (lastCut < table.linesOfSentence(mode, params.endSentence).last) {
    fail("the last sentence asked for left out", pieces);
  }
  return 0;
}

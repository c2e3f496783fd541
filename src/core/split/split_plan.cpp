/*
 * Computes a split from the subtitle table. Dialog numbers are read and clamped into SplitParams.
 * pieceCount gives the number of pieces, and planPiece maps each piece to its line range and time
 * texts. pieceName and splitArguments then form what the splitting program receives.
 */
#include "core/split/split_plan.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace core {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::uint32_t readDialogUnsigned(std::u16string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  // Empty or all-blank text reads as 0.
  if (b == e) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = b; i < e; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(text[i] - u'0');
    // Checked after each digit, so the 64-bit value never overflows; "4294967296" reads as 0.
    if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

SplitParams checkSplitNumbers(std::int32_t startSentence, std::int32_t endSentence,
                              std::int32_t perPiece, std::int32_t startNumber,
                              int sentenceCount) {
  SplitParams p;
  // max(1, sentenceCount) keeps std::clamp's range valid even for a count of 0.
  p.startSentence = std::clamp<std::int32_t>(startSentence, 1, std::max(1, sentenceCount));
  p.endSentence = std::clamp<std::int32_t>(endSentence, 1, std::max(1, sentenceCount));
  // A start of 5 with an end of 3 gives an end of 5.
  p.endSentence = std::max(p.endSentence, p.startSentence);
  p.perPiece = std::max<std::int32_t>(perPiece, 1);
  p.startNumber = std::max<std::int32_t>(startNumber, 0);
  return p;
}

std::filesystem::path trimOutputFolder(std::u16string_view folder) {
  auto isSeparator = [](char16_t c) {
#ifdef _WIN32
    return c == u'/' || c == u'\\';
#else
    return c == u'/';
#endif
  };
  // Only one separator is removed: "a//" becomes "a/", and "/" alone stays.
  if (folder.size() > 1 && isSeparator(folder.back())) folder.remove_suffix(1);
  return std::filesystem::path(std::u16string(folder));
}

std::int64_t pieceCount(const SplitParams& params) {
  const std::int64_t sentences =
      std::int64_t{params.endSentence} - params.startSentence + 1;
  if (sentences <= 0 || params.perPiece < 1) return 0;
  // Ceiling division: 10 sentences at 3 per piece give 3 + 1 = 4 pieces.
  return sentences / params.perPiece + (sentences % params.perPiece != 0 ? 1 : 0);
}

PiecePlan planPiece(const SubtitleTable& table, SentenceMode mode, const SplitParams& params,
                    std::int64_t piece) {
  PiecePlan plan;
  const int sentences = table.sentenceCount(mode);
  // Done in 64 bits: with start 4, perPiece 3 and piece 2, the piece covers sentences 7..9.
  const std::int64_t firstSentence = params.startSentence + params.perPiece * (piece - 1);
  const std::int64_t lastSentence = firstSentence + params.perPiece - 1;
  // Sentences past the table's last one add no lines: clamping them to the
  // last sentence ends the piece at the table's last line.
  plan.firstLine = table.linesOfSentence(mode, static_cast<int>(std::min<std::int64_t>(
                                                   firstSentence, sentences))).first;
  plan.lastLine = table.linesOfSentence(mode, static_cast<int>(std::min<std::int64_t>(
                                                  lastSentence, sentences))).last;
  // Keeps lastLine a valid index when the sentence's last line runs past the table.
  plan.lastLine = std::min(plan.lastLine, table.lineCount() - 1);
  plan.startText = splitTimeText(table.lineAt(plan.firstLine).startMs);
  // The piece's audio ends where the next line starts; after the table's last line it runs to the
  // end of the file.
  plan.endText = plan.lastLine + 1 < table.lineCount()
                     ? splitTimeText(table.lineAt(plan.lastLine + 1).startMs)
                     : std::string("EOF");
  // With startNumber 1, piece 3 is numbered 3.
  plan.number = std::int64_t{params.startNumber} + piece - 1;
  return plan;
}

std::string splitTimeText(std::int32_t ms) {
  // 123456 ms gives t = 12345 and "2.3.45"; -5 ms gives "0.0.0". Hundredths are not zero-padded,
  // so 5 prints as ".5".
  const std::int32_t t = std::max<std::int32_t>(ms / 10, 0);
  char text[40];
  std::snprintf(text, sizeof text, "%d.%d.%d", t / 6000, (t % 6000) / 100, t % 100);
  return text;
}

std::u16string pieceName(std::u16string_view baseName, std::int64_t number) {
  char digits[32];
  // The precision pads to four digits: 7 gives "_0007", 12345 gives "_12345", and -3 gives
  // "_-0003".
  std::snprintf(digits, sizeof digits, "_%.4lld", static_cast<long long>(number));
  std::u16string name(baseName);
  // The snprintf output is ASCII, so widening each char is exact.
  for (const char* c = digits; *c != '\0'; ++c) name.push_back(static_cast<char16_t>(*c));
  return name;
}

std::vector<std::string> splitArguments(const std::string& mp3Path, const PiecePlan& piece,
                                        const std::string& outputFolder,
                                        const std::string& outputName, bool frameMode) {
  // The input and the two times come first, then the options, as the splitting program reads them.
  std::vector<std::string> args{mp3Path, piece.startText, piece.endText, "-d", outputFolder,
                                "-o", outputName};
  if (frameMode) args.push_back("-f");
  return args;
}

}  // namespace core

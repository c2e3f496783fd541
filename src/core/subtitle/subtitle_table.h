#pragma once
// The subtitle lines of the one open file, their grouping into sentences, and
// reading and writing them as LRC files.
//
// Times are signed 32-bit milliseconds on the media time line. Line indices
// count from 0, sentence numbers from 1. Text is UTF-16.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Most UTF-16 code units kept of one line's text; longer text is cut.
inline constexpr std::size_t kMaxLineTextUnits = 511;
// Most UTF-16 code units kept of the text before the first time tag.
inline constexpr std::size_t kMaxHeaderUnits = 102399;

struct SubtitleLine {
  // Start on the media time line: the time written in the file less the
  // file's offset tag and less the user offset. May be negative.
  std::int32_t startMs = 0;
  // At most kMaxLineTextUnits code units, no NUL.
  std::u16string text;

  bool operator==(const SubtitleLine&) const = default;
};

// How lines group into sentences; the values are the stored setting `lrcMode`.
enum class SentenceMode : int {
  OneLine = 0,           // every line is a sentence
  TwoLinesOddHead = 1,   // lines {0,1} {2,3} ...; the last may have one line
  TwoLinesEvenHead = 2,  // {0} alone, then {1,2} {3,4} ...; the last may have one line
};

struct SentenceOfLine {
  int sentence = 0;   // from 1
  bool head = false;  // the line is the first of its sentence
  bool operator==(const SentenceOfLine&) const = default;
};

// An inclusive range of line indices [first, last].
struct LineRange {
  int first = 0;
  int last = 0;
  bool operator==(const LineRange&) const = default;
};

// Result of SubtitleTable::load.
inline constexpr int kLoadOpenFailed = -1;  // errno tells why
inline constexpr int kLoadBadContent = 0;   // content in error, or no line at all
inline constexpr int kLoadOk = 1;           // at least one line, sorted

class SubtitleTable {
 public:
  // In ascending startMs order once loaded; equal start times in file order.
  std::vector<SubtitleLine> lines;
  // Set by setLineText/setLineTime, cleared only by a successful save.
  // Offset changes do not set it.
  bool modified = false;
  // The file's own offset tag, -10000..10000; 0 when the file has none.
  std::int32_t tagOffsetMs = 0;
  // The user offset currently applied to every startMs (callers keep it
  // within -2000..2000); 0 after construction.
  std::int32_t userOffsetMs = 0;
  // Everything before the first time tag, after line-ending normalisation
  // (so line breaks are CR LF); at most kMaxHeaderUnits code units.
  std::u16string header;
  // The subtitle file this table was loaded from; save writes back to it.
  std::filesystem::path lrcPath;

  // Reads an LRC file into this newly constructed table (see lrc_reader.cpp).
  // Returns kLoadOpenFailed with errno set, kLoadBadContent or kLoadOk.
  // lrcPath is set first, whatever the result. On a result other than kLoadOk
  // the table may hold some lines; the caller discards it.
  int load(const std::filesystem::path& path);

  int lineCount() const { return static_cast<int>(lines.size()); }
  // i must be below lineCount().
  SubtitleLine& lineAt(int i) { return lines[static_cast<std::size_t>(i)]; }
  const SubtitleLine& lineAt(int i) const { return lines[static_cast<std::size_t>(i)]; }

  // Stores at most kMaxLineTextUnits code units of `text` (up to a NUL, if
  // any) as line i's text and sets `modified`.
  void setLineText(int i, std::u16string_view text);
  // Sets line i's startMs (same offset-applied scale as all startMs) and
  // sets `modified`. Does not re-sort: callers keep the order strict.
  void setLineTime(int i, std::int32_t startMs);

  // Moves every line from the current user offset to `offsetMs`:
  // startMs += userOffsetMs - offsetMs. A positive offset shows subtitles
  // earlier. Keeps the order of lines and does not touch `modified`.
  void applyUserOffset(std::int32_t offsetMs);

  // Index of the first line whose startMs >= timeMs; when none, the last
  // index (lineCount() - 1, that is -1 for an empty table).
  int findLineAtOrAfter(std::int32_t timeMs) const;

  // End of line i: the next line's startMs, or durationMs for the last line
  // (and for any i beyond it).
  std::int32_t lineEndMs(int i, std::int32_t durationMs) const;

  // Pure arithmetic on the line count; see SentenceMode.
  SentenceOfLine sentenceOfLine(SentenceMode mode, int lineIndex) const;
  // Lines of sentence `sentence` (from 1); `last` is at most lineCount() - 1.
  LineRange linesOfSentence(SentenceMode mode, int sentence) const;
  // Number of sentences; 0 for an empty table in every mode.
  int sentenceCount(SentenceMode mode) const;

  // Writes the whole table back to lrcPath when `modified` is set, with the
  // times as they stood in the file (both offsets added back; an hour field
  // from one hour on, see formatLrcFileTime), as UTF-16LE with byte-order
  // mark (UTF-8 for a file the reader would cut, see lrcFileBytes). The file
  // is replaced in one step: on failure the old file is untouched,
  // `modified` stays set and the errno is returned.
  // Returns 0 when written (then `modified` is cleared) or nothing to do.
  int save();

  // Writes lines first..last (inclusive, both below lineCount() when
  // first <= last) to `path` as a file of their own, times counted from
  // line `first` plus both offsets; with first > last only the byte-order
  // mark and the header. Replaces `path` in one step; returns 0 or errno.
  int savePiece(int first, int last, const std::filesystem::path& path) const;

  // Writes the whole table to `path` as a new file, in the form save writes,
  // never over an existing file: EEXIST when `path` exists. Returns 0 or the
  // errno; on failure nothing is left on disk. Does not touch `modified`.
  int saveAsNew(const std::filesystem::path& path) const;
};

// "mm:ss.xx" with at least two digits per field (minutes unbounded, no hour
// field), as the list and the dialogs show a time; negative times show as 00:00.00 and milliseconds below 10 are
// dropped.
std::u16string formatLrcTime(std::int32_t ms);

}  // namespace core

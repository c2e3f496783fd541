#pragma once
// The subtitle lines of a lesson whose sentences were found from its pauses:
// one line per sentence start, its text taken from a transcript when there
// is one, else the sentence's number.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/subtitle/subtitle_table.h"

namespace core {

// The sentences of a transcript file (one a line), in order: decoded as an
// LRC file is (UTF-16 by mark, UTF-8, else GB18030), blanks trimmed at both
// ends, empty lines skipped.
std::vector<std::u16string> transcriptSentences(std::string_view bytes);

struct LessonLines {
  std::vector<SubtitleLine> lines;  // one per start, in order
  // Transcript lines beyond the last start, joined (with spaces) to the
  // last line's text; 0 when the transcript is not longer.
  int extraTranscriptLines = 0;
  // Starts the transcript had no line for (numbered instead); 0 when the
  // transcript is not shorter or there is none.
  int numberedForMissing = 0;
};

// Lines for `startsMs` (ascending). With an empty `transcript` every text is
// the sentence's number counted from 1; with one, line k takes sentence k's
// text. Texts are cut to kMaxLineTextUnits code units.
LessonLines lessonLines(const std::vector<std::int32_t>& startsMs,
                        const std::vector<std::u16string>& transcript);

// Writes `lines` as a new LRC file at `path` (UTF-16LE with mark, CR LF),
// never over an existing file. Returns 0, EEXIST, or another errno.
int writeNewLrc(const std::filesystem::path& path, const std::vector<SubtitleLine>& lines);

}  // namespace core

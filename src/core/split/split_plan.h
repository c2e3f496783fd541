#pragma once
// The plan of a split: which lines of the open table go into each piece, the
// times handed to the splitting program, the names of the pieces and the
// checks of the split settings. Plain arithmetic on the table; no I/O.
//
// Sentences count from 1, pieces from 1, line indices from 0.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/subtitle/subtitle_table.h"

namespace core {

// The settings of one split, after checking (see checkSplitNumbers).
struct SplitParams {
  std::int32_t startSentence = 1;  // 1..sentenceCount
  std::int32_t endSentence = 1;    // startSentence..sentenceCount
  std::int32_t perPiece = 1;       // sentences per piece, at least 1
  std::int32_t startNumber = 0;    // number in the first piece's name, at least 0
  bool frameMode = true;           // the program walks the MP3 frames (-f)
  std::filesystem::path outputFolder;  // without a final separator
  bool operator==(const SplitParams&) const = default;
};

// A number edit of the settings dialog read as an unsigned decimal (blanks
// around it allowed, no sign). Text that is not such a number, or a number
// beyond 32 bits, reads as 0. The caller takes the value as a signed 32-bit
// number, so values from 2^31 on read as negative.
std::uint32_t readDialogUnsigned(std::u16string_view text);

// Clamps the four numbers of the dialog, in this order: the start sentence
// to 1..sentenceCount, the end sentence to 1..sentenceCount and then to at
// least the start sentence, sentences per piece to at least 1, a negative
// start number to 0. `sentenceCount` must be at least 1.
SplitParams checkSplitNumbers(std::int32_t startSentence, std::int32_t endSentence,
                              std::int32_t perPiece, std::int32_t startNumber,
                              int sentenceCount);

// The folder as typed, less one final "/" (and on Windows "\"); a folder that
// is only a separator stays as it is.
std::filesystem::path trimOutputFolder(std::u16string_view folder);

// Number of pieces: ceiling((end - start + 1) / perPiece); 0 when end < start.
std::int64_t pieceCount(const SplitParams& params);

// One piece: its lines [firstLine, lastLine] and the times that bound its
// audio, as the splitting program reads them.
struct PiecePlan {
  int firstLine = 0;
  int lastLine = 0;            // inclusive
  std::string startText;       // "m.s.h" of firstLine's start
  std::string endText;         // "m.s.h" of the line after lastLine, or "EOF"
  std::int64_t number = 0;     // number in the piece's name
  bool operator==(const PiecePlan&) const = default;
};

// Piece `piece` (1..pieceCount) covers the sentences from
// start + perPiece * (piece - 1) to start + perPiece * piece - 1; the last
// line is lowered to the table's last line when those sentences run past it,
// and then the piece ends at "EOF".
PiecePlan planPiece(const SubtitleTable& table, SentenceMode mode, const SplitParams& params,
                    std::int64_t piece);

// A time for the splitting program: hundredths t = ms / 10 truncated toward
// zero, a negative t as 0, written "%d.%d.%d" as minutes t / 6000, seconds
// (t mod 6000) / 100 and hundredths t mod 100 (65070 ms -> "1.5.7").
std::string splitTimeText(std::int32_t ms);

// A piece's name: `baseName` (the MP3's file name without folder and last
// extension), "_" and the number with at least four digits ("lesson_0007").
std::u16string pieceName(std::u16string_view baseName, std::int64_t number);

// The splitting program's arguments for one piece (the program itself not
// included): the MP3, the two times, -d folder, -o output name, and -f in
// frame mode. The program adds ".mp3" to the output name and reads "@" in it
// as a field of the file's tags, so `outputName` must be free of "@".
std::vector<std::string> splitArguments(const std::string& mp3Path, const PiecePlan& piece,
                                        const std::string& outputFolder,
                                        const std::string& outputName, bool frameMode);

}  // namespace core

// Real splits with the splitting program on lessons made at test time: each
// piece's audio against the stretch of the original between its first line
// and the line after its last, and each piece's subtitles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "audio/align.h"
#include "audio/decode.h"
#include "split_fixture.h"

namespace split_test {
namespace {

// One MPEG frame at 44100 Hz (1152 samples); at 22050 Hz a frame holds 576
// samples, the same time.
constexpr std::int64_t kFrame = 1152;

// The splitting program cuts on frame bounds of its own time line, which
// counts from the first encoded sample (before the encoder's delay), and
// begins a piece with the frame before the cut frame (the decoder needs it
// for the first). Heard on the decoded sound, a piece therefore starts up to
// two frames before its first line, and its end lies within one and a half
// frames of the next line (measured: 0-48 ms early at the start, -38..+18 ms
// at the end).
constexpr std::int64_t kMaxLeadFrames = 2 * kFrame;
constexpr std::int64_t kMaxEndError = kFrame + kFrame / 2;

audiotest::Pcm decode(const fs::path& mp3) {
  audiotest::Pcm pcm;
  std::string error;
  EXPECT_TRUE(audiotest::decodeStraight(mp3, pcm, &error)) << mp3 << ": " << error;
  return pcm;
}

struct Expected {
  std::string name;
  int firstLine, lastLine;
  int startMs, endMs;
};

// Tone lesson, lines at 0, 1, ... 7 s, three sentences a piece: 1-3, 4-6
// and 7-8, which ends at EOF.
TEST_F(SplitTest, TonePiecesSpanTheirLinesInFrameMode) {
  const fs::path mp3 = makeToneLesson("tones");
  holdLesson(mp3);
  const fs::path out = dir_ / "out";
  fs::create_directory(out);
  runToEnd(params(1, 8, 3, out));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, QStringLiteral("切割完成"));
  EXPECT_EQ(ui_.messages[0].icon, app::MessageIcon::Information);
  EXPECT_EQ(ui_.messages[0].caption, QStringLiteral("Tivrano英语复读机 2.0.5"));

  const Expected pieces[] = {{"tones_0000", 0, 2, 0, 3000},
                             {"tones_0001", 3, 5, 3000, 6000},
                             {"tones_0002", 6, 7, 6000, 8000}};
  for (const Expected& e : pieces) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(fs::exists(out / (e.name + ".mp3")));
    const audiotest::Pcm piece = decode(out / (e.name + ".mp3"));
    // The tone of each line in its middle, and every tone change where the
    // next line starts: all changes of a piece shifted alike by the lead.
    std::int64_t lead = -1;
    for (int line = e.firstLine; line <= e.lastLine; ++line) {
      const std::int64_t lineMs = 1000 * (line - e.firstLine);
      EXPECT_EQ(mediatest::dominantTone(piece.samples, mediatest::framesAt(lineMs + 500), kToneHz),
                kToneHz[line])
          << "line " << line;
      if (line == e.firstLine) continue;
      const std::size_t change = mediatest::toneChange(
          piece.samples, mediatest::framesAt(lineMs - 400), kToneHz[line - 1], kToneHz[line],
          kToneHz);
      ASSERT_NE(change, std::string::npos) << "line " << line;
      const std::int64_t shift =
          static_cast<std::int64_t>(change) - static_cast<std::int64_t>(mediatest::framesAt(lineMs));
      EXPECT_GE(shift, -kFrame / 4) << "line " << line;
      EXPECT_LE(shift, kMaxLeadFrames) << "line " << line;
      if (lead < 0) lead = shift;
      EXPECT_NEAR(shift, lead, mediatest::framesAt(2)) << "line " << line;
    }
    const std::int64_t want = audiotest::framesOfMs(e.endMs - e.startMs);
    EXPECT_LE(std::llabs(static_cast<std::int64_t>(piece.frames()) - lead - want), kMaxEndError)
        << piece.frames() << " frames, lead " << lead << ", want " << want;
    std::printf("%s: starts %.1f ms early, ends %+.1f ms from its end\n", e.name.c_str(),
                audiotest::msOfFrames(double(lead)),
                audiotest::msOfFrames(double(std::int64_t(piece.frames()) - lead - want)));
    core::SubtitleTable lrc;
    ASSERT_EQ(lrc.load(out / (e.name + ".lrc")), core::kLoadOk);
    ASSERT_EQ(lrc.lineCount(), e.lastLine - e.firstLine + 1);
    for (int i = 0; i < lrc.lineCount(); ++i) {
      EXPECT_EQ(lrc.lineAt(i).startMs, 1000 * i);
      EXPECT_EQ(lrc.lineAt(i).text, state_->table->lineAt(e.firstLine + i).text);
    }
  }
  EXPECT_FALSE(fs::exists(out / "tones_0003.mp3"));
  EXPECT_EQ(temporaryFiles(out), 0);
}

// Estimating from the bit rate (no -f) cuts a constant-rate file at the
// same places.
TEST_F(SplitTest, BitRateModeCutsTheSameStretches) {
  const fs::path mp3 = makeToneLesson("tones");
  holdLesson(mp3);
  runToEnd(params(3, 4, 1, dir_.path(), /*frameMode=*/false, 7));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, QStringLiteral("切割完成"));
  for (int line : {2, 3}) {
    const fs::path piece = dir_ / ("tones_000" + std::to_string(line + 5) + ".mp3");
    const audiotest::Pcm pcm = decode(piece);
    EXPECT_LE(std::llabs(static_cast<std::int64_t>(pcm.frames()) - audiotest::framesOfMs(1000)),
              2 * kFrame);
    EXPECT_EQ(mediatest::dominantTone(pcm.samples, mediatest::framesAt(500), kToneHz),
              kToneHz[line]);
  }
}

// The sample lesson (speech, 22050 Hz mono): every piece is the stretch of
// the original between its lines, sample for sample after the first frames,
// and its subtitles open with the reader, counted from 0.
TEST_F(SplitTest, SampleLessonPiecesAreTheirStretchOfTheOriginal) {
  const fs::path mp3 = copySampleLesson("eg");
  holdLesson(mp3, core::SentenceMode::TwoLinesOddHead);
  const core::SubtitleTable& table = *state_->table;
  const fs::path out = dir_ / "pieces";
  fs::create_directory(out);
  const core::SplitParams p = params(1, 99, 2, out);
  runToEnd(p);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, QStringLiteral("切割完成"));

  const audiotest::Pcm original = decode(mp3);
  const std::int64_t pieces = core::pieceCount(p);
  ASSERT_GE(pieces, 3);
  for (std::int64_t n = 1; n <= pieces; ++n) {
    const core::PiecePlan plan = core::planPiece(table, state_->mode(), p, n);
    const std::string name = "eg_000" + std::to_string(n - 1);
    SCOPED_TRACE(name);
    const audiotest::Pcm piece = decode(out / (name + ".mp3"));
    const std::int64_t startMs = table.lineAt(plan.firstLine).startMs / 10 * 10;
    const std::int64_t endMs = plan.lastLine + 1 < table.lineCount()
                                   ? table.lineAt(plan.lastLine + 1).startMs / 10 * 10
                                   : audiotest::msOfFrames(double(original.frames()));
    // Where the piece lies in the original: located by its middle.
    const std::size_t probeAt = piece.frames() / 2;
    const auto where = audiotest::locate(original.view(), 0, original.frames(),
                                         piece.view().slice(probeAt, 4096));
    ASSERT_TRUE(where.has_value());
    EXPECT_GT(where->score, 0.95);
    const std::int64_t offset = static_cast<std::int64_t>(where->refFrame) -
                                static_cast<std::int64_t>(probeAt);
    const std::int64_t lead = audiotest::framesOfMs(startMs) - offset;
    const std::int64_t endError = offset + static_cast<std::int64_t>(piece.frames()) -
                                  audiotest::framesOfMs(endMs);
    EXPECT_GE(lead, 0);
    EXPECT_LE(lead, kMaxLeadFrames);
    EXPECT_LE(std::llabs(endError), kMaxEndError);
    std::printf("%s: starts %.1f ms early, ends %+.1f ms from its end\n", name.c_str(),
                audiotest::msOfFrames(double(lead)), audiotest::msOfFrames(double(endError)));

    // Past its first two MPEG frames (the decoder starts cold there), the
    // piece is the original's sound.
    std::size_t differing = 0;
    const std::size_t from = 2 * kFrame;
    for (std::size_t i = from; i < piece.frames(); ++i) {
      const std::int64_t r = offset + static_cast<std::int64_t>(i);
      if (r < 0 || r >= static_cast<std::int64_t>(original.frames()) ||
          !audiotest::framesMatch(piece.view(), i, original.view(), std::size_t(r), 2)) {
        ++differing;
      }
    }
    EXPECT_LE(differing, kFrame) << "of " << piece.frames() - from;

    core::SubtitleTable lrc;
    ASSERT_EQ(lrc.load(out / (name + ".lrc")), core::kLoadOk);
    ASSERT_EQ(lrc.lineCount(), plan.lastLine - plan.firstLine + 1);
    EXPECT_EQ(lrc.lineAt(0).startMs, 0);
    for (int i = 0; i < lrc.lineCount(); ++i) {
      EXPECT_EQ(lrc.lineAt(i).text, table.lineAt(plan.firstLine + i).text);
      EXPECT_NEAR(lrc.lineAt(i).startMs,
                  table.lineAt(plan.firstLine + i).startMs - table.lineAt(plan.firstLine).startMs,
                  10);
    }
  }
  EXPECT_EQ(temporaryFiles(out), 0);

  // A piece opens in the program like any lesson.
  state_->loaded = 0;
  state_->table.reset();
  state_->openFile(QFile::decodeName(QByteArray::fromStdString((out / "eg_0001.mp3").string())));
  EXPECT_EQ(state_->loaded, 1);
  ASSERT_TRUE(state_->table);
  EXPECT_EQ(state_->table->lineAt(0).startMs, 0);
  EXPECT_EQ(ui_.messages.size(), 1u);  // only "切割完成"
}

}  // namespace
}  // namespace split_test

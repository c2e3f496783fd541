// The plain walk over frame headers that fills the seek index: it must find
// every frame where the frame parser does, and say when a file is not one
// clean run of frames (then the parser's own walk is used instead).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "media/frame_scan.h"
#include "media/mpeg_header.h"
#include "media_fixtures.h"

using namespace mediatest;

namespace {

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ScanCase {
  const char* name;
  const char* lame;
  // Changes the lesson's bytes; `other` is a stream at another sample rate.
  std::string (*change)(const std::string& bytes, const media::FrameOffsets& clean, const std::string& other);
  bool whole;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class FrameScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FrameScan, FindsTheFramesOfACleanRunOnly) {
  const ScanCase& c = GetParam();
  TempDir dir;
  const auto lesson = makeToneMp3(dir, "lesson.mp3", {{4, 440}, {4, 660}}, c.lame);
  const auto other = makeToneMp3(dir, "other.mp3", {{1, 440}}, "-b 64 --resample 22.05");
  const std::atomic<bool> cancel{false};
  const media::FrameOffsets clean = media::scanFrameOffsets(lesson, 32, cancel);
  ASSERT_TRUE(clean.whole);
  ASSERT_TRUE(clean.headerFrame) << "lame writes a Xing/Info frame first";
  ASSERT_EQ(clean.rate, 44100u);
  ASSERT_EQ(clean.samplesPerFrame, 1152u);
  ASSERT_EQ(clean.firstOffsets.size(), std::size_t(media::FrameOffsets::kFirstFrames));
  // 8 s are about 306 frames: an entry every 32 frames, each at a frame start.
  const std::string bytes = readAll(lesson);
  ASSERT_GE(clean.entries.size(), 9u);
  for (std::size_t i = 0; i < clean.entries.size(); ++i) {
    const auto [offset, frame] = clean.entries[i];
    EXPECT_EQ(frame, std::int64_t(32 * (i + 1)));
    ASSERT_LT(std::size_t(offset) + 4, bytes.size());
    EXPECT_TRUE(media::looksLikeMpegAudioFrame(
        reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset, 4))
        << "entry " << i << " at byte " << offset;
    if (std::int64_t(frame) < media::FrameOffsets::kFirstFrames) {
      EXPECT_EQ(offset, clean.firstOffsets[std::size_t(frame)]);
    }
  }
  if (c.change == nullptr) return;
  writeAll(dir / "changed.mp3", c.change(bytes, clean, readAll(other)));
  const media::FrameOffsets changed = media::scanFrameOffsets(dir / "changed.mp3", 32, cancel);
  EXPECT_EQ(changed.whole, c.whole);
  if (changed.whole) {
    // Whatever follows the frames, the frames themselves are found as before.
    EXPECT_EQ(changed.firstOffsets, clean.firstOffsets);
    ASSERT_FALSE(changed.entries.empty());
    EXPECT_EQ(changed.entries.front(), clean.entries.front());
  }
}

std::string trailingId3v1(const std::string& b, const media::FrameOffsets&, const std::string&) {
  return b + "TAG" + std::string(125, ' ');
}
std::string cutLastFrame(const std::string& b, const media::FrameOffsets&, const std::string&) {
  return b.substr(0, b.size() - 100);
}
std::string junkInside(const std::string& b, const media::FrameOffsets& clean, const std::string&) {
  const auto at = std::size_t(clean.entries[4].first);
  return b.substr(0, at) + std::string(300, 'x') + b.substr(at);
}
std::string otherRateAfter(const std::string& b, const media::FrameOffsets&, const std::string& other) {
  return b + other;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FrameScan,
    ::testing::Values(ScanCase{"constant_rate", "-b 128", nullptr, true},
                      ScanCase{"variable_rate", "-V 4", nullptr, true},
                      ScanCase{"trailing_id3v1", "-b 128", trailingId3v1, true},
                      ScanCase{"cut_last_frame", "-V 4", cutLastFrame, true},
                      ScanCase{"junk_between_frames", "-V 4", junkInside, false},
                      ScanCase{"another_rate_glued_on", "-b 128", otherRateAfter, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

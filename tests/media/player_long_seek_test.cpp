// Exact seeks an hour into a file, heard: the tone change lands where the
// frames say it is, for constant and variable bit rate. The hour is made of
// copies of a short stream written without a header frame, so that every
// copy's samples sit at a known place: copy k starts at k * (frames of one
// copy) * 1152 samples, its sound 1105 samples later (encoder and decoder
// delay).
#include <gtest/gtest.h>

#include <fstream>

#include "media_fixtures.h"

using namespace mediatest;

namespace {

// MPEG-1 Layer III frames in `bytes` (the streams lame writes here).
std::size_t countFrames(const std::string& bytes) {
  static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  std::size_t frames = 0;
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xFE) != 0xFA) break;  // MPEG-1 Layer III sync
    const int bitrate = kBitrates[b(2) >> 4] * 1000;
    const int padding = (b(2) >> 1) & 1;
    if (bitrate == 0 || ((b(2) >> 2) & 3) != 0) break;  // 44100 Hz only
    at += std::size_t(144 * bitrate / 44100 + padding);
    ++frames;
  }
  return frames;
}

struct LongCase {
  const char* lame;
};

class LongSeekTest : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongSeekTest, ToneChangeAnHourInLandsExactly) {
  ASSERT_TRUE(soundServerRunning()) << "these tests need a sound server";
  TempDir dir;
  const auto piece = makeToneMp3(dir, "piece.mp3", {{5, 440}, {5, 880}},
                                 std::string("-t ") + GetParam().lame);
  std::ifstream in(piece, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::size_t frames = countFrames(bytes);
  ASSERT_GT(frames, 380u);
  {
    std::ofstream out(dir / "hour.mp3", std::ios::binary);
    for (int i = 0; i < 370; ++i) out << bytes;
  }
  const double copySamples = double(frames) * 1152;
  const int copy = 350;  // about 58 minutes in
  const double changeSample = copy * copySamples + 1105 + 5.0 * kRate;
  const double changeMs = changeSample * 1000.0 / kRate;
  const int seekMs = int(changeMs) - 400;

  media::Player player;
  ASSERT_EQ(player.buildGraph(dir / "hour.mp3", media::ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  // The length is counted from the frames (no header frame), off the
  // owner's thread; wait for it.
  for (int i = 0; i < 600 && player.durationMs() < 370 * copySamples * 1000 / kRate - 1; ++i) waitMs(20);
  EXPECT_EQ(player.durationMs(), std::int32_t(370 * copySamples * 1000 / kRate));
  player.seekMs(seekMs);
  EXPECT_EQ(player.positionMs(), seekMs);
  Capture capture;
  ASSERT_EQ(player.run(), media::kOk);
  for (int i = 0; i < 600 && player.positionMs() < seekMs + 800; ++i) waitMs(50);
  player.pause();
  const auto heard = capture.finish(700);
  const std::size_t onset = firstSound(heard);
  ASSERT_NE(onset, std::string::npos);
  const std::vector<double> hz = {440, 880};
  EXPECT_EQ(dominantTone(heard, onset + framesAt(2), hz), 440);
  const std::size_t change = toneChange(heard, onset + framesAt(200), 440, 880, hz);
  ASSERT_NE(change, std::string::npos);
  EXPECT_NEAR(msOf(change - onset), changeMs - seekMs, 3.0);
}

INSTANTIATE_TEST_SUITE_P(ConstantAndVariableBitRate, LongSeekTest,
                         ::testing::Values(LongCase{"-b 128"}, LongCase{"-V 6"}));

}  // namespace

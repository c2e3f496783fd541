// Decoding whole MP3s into frame levels for finding sentences: the levels
// follow the sound in time, a file cut into parts decoded at once gives the
// levels one pipeline gives, and cancel and bad input end cleanly.
#include "media/level_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

#include "core/pauses/level_meter.h"
#include "media_fixtures.h"

namespace {

using mediatest::Tone;

// 70 s of one-second tones and one-second silences in stereo: long enough
// to be cut into parts.
std::vector<Tone> beeps() {
  std::vector<Tone> tones;
  for (int i = 0; i < 35; ++i) {
    tones.push_back({1.0, 440.0 + 20 * i});
    tones.push_back({1.0, 0.0});
  }
  return tones;
}

class LevelDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new mediatest::TempDir;
    mp3_ = new std::filesystem::path(mediatest::makeToneMp3(*dir_, "beeps.mp3", beeps(), "-b 96"));
  }
  static void TearDownTestSuite() {
    delete mp3_;
    delete dir_;
  }
  static mediatest::TempDir* dir_;
  static std::filesystem::path* mp3_;
};
mediatest::TempDir* LevelDecoderTest::dir_ = nullptr;
std::filesystem::path* LevelDecoderTest::mp3_ = nullptr;

TEST_F(LevelDecoderTest, LevelsFollowTheSoundWhetherDecodedWholeOrInParts) {
  media::LevelDecodeControl whole;
  whole.parts = 1;
  double lastShare = 0;
  int reports = 0;
  whole.progress = [&](double share) {
    EXPECT_GE(share, lastShare);
    lastShare = share;
    ++reports;
  };
  const media::LevelDecode one = media::decodeLevels(*mp3_, whole);
  ASSERT_TRUE(one.ok) << one.error;
  EXPECT_NEAR(static_cast<double>(one.durationMs), 70000, 100);
  EXPECT_NEAR(static_cast<double>(one.levelsDb.size()), 7000, 10);
  EXPECT_GT(reports, 0);
  EXPECT_GT(lastShare, 0.95);

  // The encoder's delay shifts the sound by a few frames; look well inside.
  for (int second = 0; second < 70; ++second) {
    SCOPED_TRACE(second);
    const float level = one.levelsDb[static_cast<std::size_t>(second * 100 + 50)];
    if (second % 2 == 0) {
      EXPECT_GT(level, -20.0f);
    } else {
      EXPECT_LT(level, -60.0f);
    }
  }

  for (int parts : {2, 3}) {
    SCOPED_TRACE(parts);
    media::LevelDecodeControl split;
    split.parts = parts;
    const media::LevelDecode many = media::decodeLevels(*mp3_, split);
    ASSERT_TRUE(many.ok) << many.error;
    ASSERT_NEAR(static_cast<double>(many.levelsDb.size()), static_cast<double>(one.levelsDb.size()), 3);
    // Where the sound is steady for 30 ms either side, the levels are those
    // of one pipeline: the edges of the sound are at most 30 ms apart (a
    // seek's time stamps are interpolated from the file's seek table). Only
    // at the cuts may a frame or two of MP3 not decode right after a seek.
    int differing = 0;
    const std::size_t n = std::min(many.levelsDb.size(), one.levelsDb.size());
    for (std::size_t i = 3; i + 3 < n; ++i) {
      const auto first = one.levelsDb.begin() + static_cast<std::ptrdiff_t>(i - 3);
      const auto [low, high] = std::minmax_element(first, first + 7);
      if (*high - *low > 3.0f) continue;
      if (std::fabs(many.levelsDb[i] - one.levelsDb[i]) > 3.0f) ++differing;
    }
    EXPECT_LE(differing, 10 * parts);
  }
}

TEST_F(LevelDecoderTest, CancelStopsSoonAndSaysSo) {
  std::atomic<bool> cancel{false};
  media::LevelDecodeControl control;
  control.cancel = &cancel;
  control.progress = [&](double) { cancel.store(true); };
  const media::LevelDecode d = media::decodeLevels(*mp3_, control);
  EXPECT_TRUE(d.cancelled);
  EXPECT_FALSE(d.ok);
  EXPECT_TRUE(d.levelsDb.empty());
}

TEST_F(LevelDecoderTest, NoAudioIsAnErrorNotAResult) {
  const auto text = *dir_ / "notes.mp3";
  std::ofstream(text) << "these are not MPEG audio frames\n";
  for (const auto& path : {text, *dir_ / "missing.mp3"}) {
    SCOPED_TRACE(path.string());
    const media::LevelDecode d = media::decodeLevels(path);
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.cancelled);
    EXPECT_FALSE(d.error.empty());
  }
}

}  // namespace

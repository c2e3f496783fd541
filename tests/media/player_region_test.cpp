// Exact repeats heard through the sound server: each wrap lands on the
// region's first sample with no gap, nothing after the region's end is
// heard before the last wrap, and every wrap is announced.
#include <gtest/gtest.h>

#include "media_fixtures.h"

using namespace mediatest;

namespace {

const std::vector<Tone> kTones = {{2, 440}, {2, 660}, {2, 880}, {2, 1100}, {2, 1320}};
const std::vector<double> kHz = {440, 660, 880, 1100, 1320};


// Frame of each expected tone change after `onset`, in ms from the onset.
struct Change {
  int atMs;
  double fromHz;
  double toHz;
};

void expectChanges(const std::vector<std::int16_t>& heard, std::size_t onset,
                   const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    const std::size_t searchFrom = onset + framesAt(c.atMs - 300);
    const std::size_t at = toneChange(heard, searchFrom, c.fromHz, c.toHz, kHz);
    ASSERT_NE(at, std::string::npos) << "no change " << c.fromHz << " -> " << c.toHz;
    const double ms = msOf(at - onset);
    EXPECT_NEAR(ms, c.atMs, 3.0) << c.fromHz << " -> " << c.toHz;
  }
}

// No 1 ms stretch of near silence between the onset and `ms` later.
void expectNoGap(const std::vector<std::int16_t>& heard, std::size_t onset, int ms) {
  const std::size_t step = framesAt(1);
  for (std::size_t f = onset; f + step < onset + framesAt(ms); f += step) {
    ASSERT_GT(peak(heard, f, step, 0), 2000) << "gap at " << msOf(f - onset) << " ms";
  }
}

class RegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(soundServerRunning()) << "these tests need a sound server";
    file_ = makeToneMp3(dir_, "tones.mp3", kTones);
  }
  TempDir dir_;
  std::filesystem::path file_;
};

TEST_F(RegionTest, WrapsAreExactAndPlaybackRunsOnAfterTheLast) {
  media::Player player;
  ASSERT_EQ(player.buildGraph(file_, media::ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  player.armRegion(3000, 5000, 2);  // from outside: starts at the region
  Capture capture;
  ASSERT_EQ(player.run(), media::kOk);
  // Until both wraps were heard and playback has run on to 6.6 s of the file.
  int repeats = 0;
  for (int i = 0; i < 600 && !(repeats == 2 && player.positionMs() >= 6600); ++i) {
    waitMs(50);
    for (const auto& e : takeEvents(player)) repeats += e.code == media::GraphEventCode::RegionRepeat;
  }
  player.pause();
  const auto heard = capture.finish();
  EXPECT_EQ(repeats, 2);
  const std::size_t onset = firstSound(heard);
  ASSERT_NE(onset, std::string::npos);
  EXPECT_EQ(dominantTone(heard, onset + framesAt(20), kHz), 660);
  expectChanges(heard, onset,
                {{1000, 660, 880}, {2000, 880, 660}, {3000, 660, 880}, {4000, 880, 660},
                 {5000, 660, 880}, {7000, 880, 1100}});
  expectNoGap(heard, onset, 7500);
}

}  // namespace

namespace {

TEST_F(RegionTest, ArmedInsideTheRegionGoesOnFromWhereItIs) {
  // Right after a seek and in the middle of playing (as when playback has
  // run on into the next sentence): both wrap exactly at the region's end.
  for (bool midPlay : {false, true}) {
    SCOPED_TRACE(midPlay ? "armed while playing" : "armed after a seek");
    media::Player player;
    ASSERT_EQ(player.buildGraph(file_, media::ParserKind::Mpeg1Splitter), media::kOk)
        << player.lastErrorText();
    player.seekMs(2000);
    if (!midPlay) player.armRegion(2000, 4500, 1);
    Capture capture;
    ASSERT_EQ(player.run(), media::kOk);
    if (midPlay) {
      for (int i = 0; i < 600 && player.positionMs() < 2300; ++i) waitMs(10);
      player.armRegion(2000, 4500, 1);
    }
    int repeats = 0;
    for (int i = 0; i < 600 && !(repeats == 1 && player.positionMs() >= 4300); ++i) {
      waitMs(50);
      for (const auto& e : takeEvents(player)) repeats += e.code == media::GraphEventCode::RegionRepeat;
    }
    player.pause();
    const auto heard = capture.finish(4600);
    EXPECT_EQ(repeats, 1);
    const std::size_t onset = firstSound(heard);
    ASSERT_NE(onset, std::string::npos);
    EXPECT_EQ(dominantTone(heard, onset + framesAt(20), kHz), 660);
    // File 2000-4500 (880 from 4000), the wrap back to 2000, and on: no jump
    // and no break where the region was armed.
    expectChanges(heard, onset, {{2000, 660, 880}, {2500, 880, 660}, {4500, 660, 880}});
    expectNoGap(heard, onset, 4700);
  }
}

TEST_F(RegionTest, ClearedRegionPlaysOnPastItsEnd) {
  media::Player player;
  ASSERT_EQ(player.buildGraph(file_, media::ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  player.armRegion(3000, 4500, -1);  // without end
  Capture capture;
  ASSERT_EQ(player.run(), media::kOk);
  for (int i = 0; i < 600 && player.positionMs() < 3600; ++i) waitMs(10);
  player.clearRegion();
  for (int i = 0; i < 600 && player.positionMs() < 6300 && player.positionMs() >= 3000; ++i) waitMs(50);
  player.pause();
  const auto heard = capture.finish(3300);
  const std::size_t onset = firstSound(heard);
  ASSERT_NE(onset, std::string::npos);
  // 3000 on without a wrap: 880 from 1000 ms, 1100 from 3000 ms.
  expectChanges(heard, onset, {{1000, 660, 880}, {3000, 880, 1100}});
  expectNoGap(heard, onset, 3200);
  for (const auto& e : takeEvents(player)) EXPECT_NE(e.code, media::GraphEventCode::RegionRepeat);
}

}  // namespace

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

struct ArmCase {
  const char* what;
  int seekMs;
  int armAtMs;  // -1: right after the seek, before playing
  int startMs, endMs;
  std::vector<Change> changes;  // from the first sound
};

TEST_F(RegionTest, ArmedInsideTheRegionGoesOnFromWhereItIs) {
  const ArmCase cases[] = {
      {"armed after a seek", 2000, -1, 2000, 4500,
       {{2000, 660, 880}, {2500, 880, 660}, {4500, 660, 880}}},
      {"armed while playing", 2000, 2300, 2000, 4500,
       {{2000, 660, 880}, {2500, 880, 660}, {4500, 660, 880}}},
      // As when playback has run on into the next, short sentence.
      {"armed as playback enters it", 2500, 3500, 3500, 4700,
       {{1500, 660, 880}, {2200, 880, 660}, {2700, 660, 880}}},
  };
  for (const ArmCase& c : cases) {
    SCOPED_TRACE(c.what);
    media::Player player;
    ASSERT_EQ(player.buildGraph(file_, media::ParserKind::Mpeg1Splitter), media::kOk)
        << player.lastErrorText();
    player.seekMs(c.seekMs);
    if (c.armAtMs < 0) player.armRegion(c.startMs, c.endMs, 1);
    Capture capture;
    ASSERT_EQ(player.run(), media::kOk);
    if (c.armAtMs >= 0) {
      for (int i = 0; i < 3000 && player.positionMs() < c.armAtMs; ++i) waitMs(10);
      player.armRegion(c.startMs, c.endMs, 1);
    }
    const int lastMs = c.changes.back().atMs;
    int repeats = 0;
    for (int i = 0; i < 600; ++i) {
      for (const auto& e : takeEvents(player)) repeats += e.code == media::GraphEventCode::RegionRepeat;
      if (repeats == 1 && player.positionMs() >= c.startMs + (lastMs - (c.endMs - c.seekMs)) + 200) break;
      waitMs(50);
    }
    player.pause();
    const auto heard = capture.finish(lastMs + 200);
    EXPECT_EQ(repeats, 1);
    const std::size_t onset = firstSound(heard);
    ASSERT_NE(onset, std::string::npos);
    // No jump and no break where the region was armed; the wrap exact.
    expectChanges(heard, onset, c.changes);
    expectNoGap(heard, onset, lastMs + 200);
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

namespace {

TEST_F(RegionTest, RegionToTheEndOfTheStreamWrapsAtTheEndThenCompletes) {
  const auto file = makeToneMp3(dir_, "end.mp3", {{1.5, 440}, {0.5, 660}});
  media::Player player;
  ASSERT_EQ(player.buildGraph(file, media::ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  player.armRegion(1000, 999999, 1);  // past the end: up to the end of the stream
  Capture capture;
  ASSERT_EQ(player.run(), media::kOk);
  int repeats = 0;
  bool complete = false;
  for (int i = 0; i < 600 && !complete; ++i) {
    waitMs(50);
    for (const auto& e : takeEvents(player)) {
      repeats += e.code == media::GraphEventCode::RegionRepeat;
      complete |= e.code == media::GraphEventCode::Complete;
    }
  }
  const auto heard = capture.finish(1900);
  EXPECT_TRUE(complete);
  EXPECT_TRUE(player.atEnd());
  EXPECT_EQ(repeats, 1);
  const std::size_t onset = firstSound(heard);
  ASSERT_NE(onset, std::string::npos);
  expectChanges(heard, onset, {{500, 440, 660}, {1000, 660, 440}, {1500, 440, 660}});
  expectNoGap(heard, onset, 1900);
}

}  // namespace

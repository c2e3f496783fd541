// What the Player plays, heard through the sound server's monitor: volume,
// balance, exact seeks in constant and variable bit rate files, positions
// and the end of the stream.
#include <gtest/gtest.h>

#include <atomic>

#include "media_fixtures.h"

using namespace mediatest;
using media::ParserKind;

namespace {

const std::vector<Tone> kTones = {{2, 440}, {2, 660}, {2, 880}, {2, 1100}, {2, 1320}};
const std::vector<double> kHz = {440, 660, 880, 1100, 1320};

class HearingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(soundServerRunning()) << "these tests need a sound server"; }

  // Plays until the heard position reaches `untilMs` (a guard of 30 s).
  static void playUntil(media::Player& player, int untilMs) {
    ASSERT_EQ(player.run(), media::kOk) << player.lastErrorText();
    for (int i = 0; i < 600 && player.positionMs() < untilMs && !player.atEnd(); ++i) waitMs(50);
    waitMs(100);  // the last of it reaches the monitor
    player.pause();
  }
  TempDir dir_;
};

TEST_F(HearingTest, VolumeAndBalance) {
  const auto file = makeToneMp3(dir_, "tone.mp3", {{10, 440}});  // peak about 16000
  struct Case {
    int volume;
    int channel;
    double leftMin, leftMax, rightMin, rightMax;
  } cases[] = {
      {0, 0, 14000, 17000, 14000, 17000},      // full, stereo
      {-2000, 3, 1400, 1700, 1400, 1700},      // -20 dB; any other channel value is stereo
      {-10000, 0, 0, 0, 0, 0},                 // exactly silent (mute)
      {0, 1, 14000, 17000, 0, 0},              // left only
      {0, 2, 0, 0, 14000, 17000},              // right only
  };
  media::Player player;
  ASSERT_EQ(player.buildGraph(file, ParserKind::Mp3Parser), media::kOk) << player.lastErrorText();
  // Settings change while playing, as the user changes them; each is judged
  // on what is heard once the sound already queued with the former one has
  // gone out.
  ASSERT_EQ(player.run(), media::kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE("volume " + std::to_string(c.volume) + " channel " + std::to_string(c.channel));
    player.setVolume(c.volume);
    player.setChannel(c.channel);
    waitMs(600);
    Capture capture;
    waitMs(500);
    const auto heard = capture.finish();
    ASSERT_GT(heard.size(), 2u * framesAt(300));
    const std::size_t all = heard.size() / 2;
    const double left = peak(heard, 0, all, 0), right = peak(heard, 0, all, 1);
    EXPECT_GE(left, c.leftMin);
    EXPECT_LE(left, c.leftMax);
    EXPECT_GE(right, c.rightMin);
    EXPECT_LE(right, c.rightMax);
  }
  player.pause();
}

struct SeekCase {
  const char* lame;
  int seekMs;
  double firstHz;
  int changeAfterMs;  // the next tone begins this long after the seek point
  double nextHz;
};

class SeekHearingTest : public HearingTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekHearingTest, FirstSoundIsTheAudioAtTheSeekPoint) {
  const SeekCase& c = GetParam();
  const auto file = makeToneMp3(dir_, "tones.mp3", kTones, c.lame);
  media::Player player;
  ASSERT_EQ(player.buildGraph(file, ParserKind::Mpeg1Splitter), media::kOk)
      << player.lastErrorText();
  // Somewhere else first, so that the seek really moves.
  player.seekMs(7000);
  player.seekMs(c.seekMs);
  EXPECT_EQ(player.positionMs(), c.seekMs);
  Capture capture;
  playUntil(player, c.seekMs + c.changeAfterMs + 300);
  const auto heard = capture.finish(c.changeAfterMs + 200);
  const std::size_t onset = firstSound(heard);
  ASSERT_NE(onset, std::string::npos);
  EXPECT_EQ(dominantTone(heard, onset + framesAt(2), kHz), c.firstHz);
  const std::size_t change =
      toneChange(heard, onset + framesAt(std::max(0, c.changeAfterMs - 200)), c.firstHz, c.nextHz, kHz);
  ASSERT_NE(change, std::string::npos);
  EXPECT_NEAR(msOf(change - onset), c.changeAfterMs, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    ConstantAndVariableBitRate, SeekHearingTest,
    ::testing::Values(SeekCase{"-b 128", 3000, 660, 1000, 880},
                      SeekCase{"-b 128", 7650, 1100, 350, 1320},
                      SeekCase{"-V 2", 3000, 660, 1000, 880},
                      SeekCase{"-V 2", 5777, 880, 223, 1100}));

// heard() gives what positionMs() and atEnd() give, from one clock reading.
void expectHeard(media::Player& player, int positionMs, bool atEnd, int seekMs) {
  EXPECT_EQ(player.positionMs(), positionMs) << seekMs;
  EXPECT_EQ(player.atEnd(), atEnd) << seekMs;
  const media::Player::Heard heard = player.heard();
  EXPECT_EQ(heard.positionMs, positionMs) << seekMs;
  EXPECT_EQ(heard.atEnd, atEnd) << seekMs;
}

TEST_F(HearingTest, PositionsClampAndTheEndIsReported) {
  const auto file = makeToneMp3(dir_, "short.mp3", {{1.5, 440}});
  media::Player player;
  std::atomic<int> notified{0};
  player.setNotify([&] { ++notified; });
  ASSERT_EQ(player.buildGraph(file, ParserKind::Mp3Parser), media::kOk) << player.lastErrorText();
  ASSERT_EQ(player.durationMs(), 1500);
  struct Clamp {
    int seekMs, positionMs;
  } clamps[] = {{-5, 0}, {1234, 1234}, {1499, 1499}, {999999, 1500}, {0, 0}};
  for (const Clamp& c : clamps) {
    player.seekMs(c.seekMs);
    expectHeard(player, c.seekMs < 0 ? 0 : c.positionMs, c.positionMs == 1500, c.seekMs);
  }
  // Playing to the end: Complete arrives through the notify callback.
  player.seekMs(1000);
  ASSERT_EQ(player.run(), media::kOk);
  bool complete = false;
  for (int i = 0; i < 600 && !complete; ++i) {
    waitMs(50);
    for (const auto& e : takeEvents(player)) complete |= e.code == media::GraphEventCode::Complete;
  }
  EXPECT_TRUE(complete);
  EXPECT_GT(notified.load(), 0);
  expectHeard(player, 1500, true, 1000);
  // A seek back leaves the end.
  player.pause();
  player.seekMs(200);
  expectHeard(player, 200, false, 200);
}

// Run from the end of the stream, paused again at once, sent back and run:
// now and then the sound server's stream then gives the output's clock a
// negative time, which it keeps as a huge one and never moves from, and
// playback would stand still for good. The Player opens the output afresh
// and plays on from where the sound stood.
TEST_F(HearingTest, PlaysOnAfterAQuickPauseAtTheEnd) {
  const auto file = dir_ / "sox.mp3";  // its last frame decodes to a sample or two past the tone
  ASSERT_TRUE(run("sox -n -r 44100 -c 2 '" + file.string() + "' synth 10 sine 440"));
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    media::Player player;
    ASSERT_EQ(player.buildGraph(file, ParserKind::Mp3Parser), media::kOk) << player.lastErrorText();
    ASSERT_EQ(player.run(), media::kOk);
    waitMs(300);
    player.pause();
    waitMs(100);
    player.seekMs(player.durationMs());
    waitMs(100);
    ASSERT_EQ(player.run(), media::kOk);
    waitMs(round * 5);
    player.stop();
    player.seekMs(500);
    ASSERT_EQ(player.run(), media::kOk);
    int position = 0;
    for (int i = 0; i < 60 && (position = player.positionMs()) < 1000; ++i) waitMs(50);
    EXPECT_GE(position, 1000) << "playback stood still";
  }
}

}  // namespace

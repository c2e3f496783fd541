// Listening to the pause after each play: silence as long as asked after
// every play of a sentence (also its last, before the next sentence), the
// next play whole after it, and the pause neither counted as a play nor
// kept when the user pauses, moves or stops during it.

#include <gtest/gtest.h>

#include <QFile>

#include "lesson_fixture.h"
#include "media_fixtures.h"
#include "tone_runs.h"

namespace play_test {
namespace {

enum class During { Nothing, PauseAndResume, NextSentence, Stop };

struct PauseCase {
  const char* name;
  int totalCount;
  During during;  // done in the pause after the first play
  std::vector<ToneRun> expected;  // ms < 0: any length
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

constexpr double kA = 500, kB = 900, kC = 1300;

class PauseHearing : public LessonTest, public ::testing::WithParamInterface<PauseCase> {};

// Three sentences of 600 ms, each a tone of its own, a fixed pause of 1 s.
TEST_P(PauseHearing, SilenceAfterEachPlayThenTheNextPlayWhole) {
  const PauseCase& c = GetParam();
  ASSERT_TRUE(mediatest::soundServerRunning()) << "no sound server (PULSE_RUNTIME_PATH?)";
  mediatest::TempDir dir;
  const std::vector<double> tones{kA, kB, kC};
  const auto mp3 = mediatest::makeToneMp3(dir, "tones.mp3", {{0.6, kA}, {0.6, kB}, {0.6, kC}});
  {
    QFile lrc(QString::fromStdString((dir / "tones.lrc").string()));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write(lrcText({0, 600, 1200}));
  }
  state_->settings.totalCount = c.totalCount;
  state_->setPauseChoice({core::PauseMode::Fixed, 1, 10});

  mediatest::Capture capture;
  state_->openFile(QString::fromStdString(mp3.string()));
  ASSERT_EQ(state_->playState, 2);
  // Into the pause after the first play: the position rests at the
  // sentence's end, and the play is not counted again.
  ASSERT_TRUE(driveUntil([&] { return state_->player->positionMs() >= 590; }));
  driveUntil([] { return false; }, 0.4);  // well inside the pause
  EXPECT_EQ(state_->currentLine, 0);
  EXPECT_EQ(state_->playCount, 1) << "the pause counted as a play";
  EXPECT_LT(state_->player->positionMs(), 600);
  switch (c.during) {
    case During::Nothing:
      break;
    case During::PauseAndResume:
      state_->playPause();
      ASSERT_EQ(state_->playState, 1);
      driveUntil([] { return false; }, 0.5);
      state_->playPause();
      ASSERT_EQ(state_->playState, 2);
      break;
    case During::NextSentence:
      state_->nextSentence();
      EXPECT_EQ(state_->currentLine, 1);
      EXPECT_EQ(state_->playCount, 1);
      break;
    case During::Stop:
      state_->stopPlayback();
      ASSERT_EQ(state_->playState, 0);
      driveUntil([] { return false; }, 1.5);
      break;
  }
  ASSERT_TRUE(driveUntil([&] { return state_->playState == 0; })) << "playback did not end";
  const auto samples = capture.finish();

  const std::vector<ToneRun> runs = toneRuns(samples, tones);
  ASSERT_EQ(runs.size(), c.expected.size()) << describe(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].hz, c.expected[i].hz) << i << ": " << describe(runs);
    if (c.expected[i].ms >= 0) {
      EXPECT_NEAR(runs[i].ms, c.expected[i].ms, 40) << i << ": " << describe(runs);
    }
  }
  // Paused for half a second inside the pause: the rest of it follows.
  if (c.during == During::PauseAndResume) {
    EXPECT_GE(runs[1].ms, 1400) << describe(runs);
  }
}

const ToneRun a{kA, 600}, b{kB, 600}, cc{kC, 600}, rest{0, 1000};

INSTANTIATE_TEST_SUITE_P(
    Cases, PauseHearing,
    ::testing::Values(
        PauseCase{"TwoPlaysEach", 2, During::Nothing, {a, rest, a, rest, b, rest, b, rest, cc, rest, cc}},
        PauseCase{"OnePlayEach", 1, During::Nothing, {a, rest, b, rest, cc}},
        PauseCase{"PausedInThePause", 2, During::PauseAndResume,
                  {a, {0, -1}, a, rest, b, rest, b, rest, cc, rest, cc}},
        // The move cuts the pause short: the next sentence starts at once.
        PauseCase{"NextSentenceInThePause", 2, During::NextSentence,
                  {a, {0, -1}, b, rest, b, rest, cc, rest, cc}},
        PauseCase{"StoppedInThePause", 2, During::Stop, {a}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace play_test

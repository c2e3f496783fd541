// Listening to the sentence player: the repeats of a sentence follow each
// other sample for sample, with neither the start of the next sentence
// leaking in nor a silent gap, and playback flows on into the next sentence.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "lesson_fixture.h"
#include "media_fixtures.h"
#include "tone_runs.h"

namespace play_test {
namespace {

using RepeatHearing = LessonTest;

// Three lines of 600 ms, each a tone of its own, each sentence played twice:
// heard as one unbroken 1200 ms run per tone. Seeking back after the end of
// a line was noticed would show as a short run of the next tone or of
// silence between the two plays.
TEST_F(RepeatHearing, RepeatsFollowWithoutGapOrLeak) {
  ASSERT_TRUE(mediatest::soundServerRunning()) << "no sound server (PULSE_RUNTIME_PATH?)";
  mediatest::TempDir dir;
  const std::vector<double> tones{500, 900, 1300};
  const auto mp3 = mediatest::makeToneMp3(dir, "tones.mp3", {{0.6, 500}, {0.6, 900}, {0.6, 1300}});
  {
    QFile lrc(QString::fromStdString((dir / "tones.lrc").string()));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write(lrcText({0, 600, 1200}));
  }
  state_->settings.totalCount = 2;

  mediatest::Capture capture;
  state_->openFile(QString::fromStdString(mp3.string()));
  ASSERT_EQ(state_->playState, 2);
  ASSERT_TRUE(driveUntil([&] { return state_->playState == 0; })) << "playback did not end";
  const auto samples = capture.finish();

  const std::vector<ToneRun> runs = toneRuns(samples, tones);
  ASSERT_EQ(runs.size(), 3u) << describe(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].hz, tones[i]) << describe(runs);
    EXPECT_NEAR(runs[i].ms, 1200, 40) << describe(runs);
  }
}

}  // namespace
}  // namespace play_test

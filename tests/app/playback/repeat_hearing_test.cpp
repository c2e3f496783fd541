// Listening to the sentence player: the repeats of a sentence follow each
// other sample for sample, with neither the start of the next sentence
// leaking in nor a silent gap, and playback flows on into the next sentence.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "lesson_fixture.h"
#include "media_fixtures.h"

namespace play_test {
namespace {

struct ToneRun {
  double hz;  // 0: silence
  double ms;
};

// The dominant tone (or silence) of each 10 ms window from the first sound
// to the last, merged into runs.
std::vector<ToneRun> toneRuns(const std::vector<std::int16_t>& s, const std::vector<double>& tones) {
  std::vector<ToneRun> runs;
  const std::size_t step = mediatest::framesAt(10);
  const std::size_t first = mediatest::firstSound(s);
  if (first == std::string::npos) return runs;
  std::size_t last = first;
  for (std::size_t f = first; f + step <= s.size() / 2; f += step) {
    if (mediatest::peak(s, f, step, 0) >= 500) last = f;
  }
  for (std::size_t f = first; f <= last; f += step) {
    const double hz = mediatest::peak(s, f, step, 0) < 500 ? 0 : mediatest::dominantTone(s, f, tones);
    if (!runs.empty() && runs.back().hz == hz) {
      runs.back().ms += 10;
    } else {
      runs.push_back({hz, 10});
    }
  }
  return runs;
}

std::string describe(const std::vector<ToneRun>& runs) {
  std::string out;
  for (const ToneRun& r : runs) out += std::to_string(int(r.hz)) + "Hz:" + std::to_string(int(r.ms)) + "ms ";
  return out;
}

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

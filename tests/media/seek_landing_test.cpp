// Exact seeks heard through the sound server: after seekMs(T) the first
// sound heard must be the straight decode's frame at T, followed by the
// decode without a break, whether the seek comes right after building, after
// playing and pausing, or while playing. Judged on content only.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "audio/align.h"
#include "audio/capture.h"
#include "heard_lesson.h"
#include "media/player.h"

using namespace audiotest;
using namespace std::chrono_literals;

namespace {

enum class When { AfterBuild, AfterPause, WhilePlaying };

struct SeekCase {
  const char* name;
  Encoding encoding;
  When when;
  std::int32_t targetMs;
};

void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.name; }

class SeekLanding : public ::testing::TestWithParam<SeekCase> {
 protected:
  void SetUp() override {
    if (!monitorAvailable())
      GTEST_SKIP() << "no sound server with a speaker sink (scripts/sound-server.sh start)";
    if (!monitorFaithful())
      GTEST_SKIP() << "the speaker sink rewinds, so its monitor clips stream starts: "
                      "restart the server with scripts/sound-server.sh";
  }
};

// Waits (hang guard only) until the heard position has reached `ms`.
bool playUntil(media::Player& player, std::int32_t ms) {
  const auto guard = Clock::now() + 60s;
  while (Clock::now() < guard) {
    if (player.positionMs() >= ms) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_P(SeekLanding, FirstSoundAfterTheSeekIsTheDecodeAtTheTarget) {
  const SeekCase& c = GetParam();
  const heardtest::Lesson& l = heardtest::lesson(c.encoding);
  ASSERT_GT(l.decode.frames(), 0u);
  const PcmView ref = l.decode.view();
  const std::size_t target = std::size_t(framesOfMs(c.targetMs));

  MonitorCapture capture;
  std::string error;
  ASSERT_TRUE(capture.start(&error)) << error;
  media::Player player;
  ASSERT_EQ(player.buildGraph(l.mp3, media::ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  std::size_t mark = 0;  // recording frame from which the seek's sound is looked for
  if (c.when != When::AfterBuild) {
    ASSERT_EQ(player.run(), media::kOk) << player.lastErrorText();
    ASSERT_TRUE(playUntil(player, 600));
    if (c.when == When::AfterPause) {
      player.pause();
      // Let the last sound before the pause reach the recording.
      const auto quiet = capture.waitForSilence(capture.frames(), 4410, 30s);
      ASSERT_TRUE(quiet) << "playback did not pause";
      mark = *quiet;
    } else {
      // Half a second back, so that the old sound up to the seek is long
      // enough to be traced as the decode and is not taken for junk.
      mark = capture.frames() - std::min(capture.frames(), std::size_t(framesOfMs(500)));
    }
  }
  player.seekMs(c.targetMs);
  if (c.when != When::WhilePlaying) {
    ASSERT_EQ(player.run(), media::kOk) << player.lastErrorText();
  }
  ASSERT_TRUE(playUntil(player, c.targetMs + 800));
  player.pause();
  capture.waitForFrames(capture.frames() + 4410, 10s);
  const Pcm heard = capture.snapshot();

  const auto pieces = trace(heard.view(), ref, TraceOptions{}, mark);
  const auto runs = matches(pieces, 441);
  // The seek's sound: the first stretch of the decode from near the target.
  std::size_t k = 0;
  while (k < runs.size() && (runs[k].refStart + 4410 < target || runs[k].refStart > target + 22050)) ++k;
  ASSERT_LT(k, runs.size()) << "nothing from near the target was heard";
  const Piece& landed = runs[k];
  // Where the seek's sound begins: after the sound before the seek (while
  // playing) and the silence of a paused or stopped sink.
  const std::size_t after = k > 0 ? runs[k - 1].capEnd : mark;
  std::string seen;  // what was heard around the seek, for the failure messages
  for (const auto& p : pieces) {
    if (p.capEnd <= after || p.capStart > landed.capStart) continue;
    static const char* kinds[] = {"decode", "silence", "junk"};
    seen += std::string(" ") + kinds[p.kind] + " " + std::to_string(p.length());
    if (p.kind == Piece::Match)
      seen += " from T" + std::string(p.refStart >= target ? "+" : "") +
              std::to_string(std::int64_t(p.refStart) - std::int64_t(target));
    seen += ";";
  }
  SCOPED_TRACE("heard at the seek (frames):" + seen);
  // The old sound may end a little roughly where the output is cut (at most
  // one 10 ms block before a silence); the seek's sound begins after that
  // silence, or right after the old sound when there is none.
  std::size_t cut = after;
  for (const auto& p : pieces)
    if (p.kind == Piece::Silence && p.capStart >= after && p.capEnd <= landed.capStart) cut = p.capStart;
  EXPECT_LE(cut - after, 441u) << "the sound before the seek ends in more than 10 ms of junk";
  const std::size_t restart = heardtest::firstSound(heard.view(), cut, landed.capStart);
  const std::int64_t landing = std::int64_t(landed.refStart) - std::int64_t(landed.capStart - restart) -
                               std::int64_t(target);
  EXPECT_LE(std::llabs(landing), 1) << "the first sound after the seek is decode frame T"
                                    << (landing >= 0 ? "+" : "") << landing;
  EXPECT_LE(landed.capStart - restart, 1u)
      << "sound at the seek that is in no place of the decode";
  EXPECT_GE(landed.length(), std::size_t(framesOfMs(700))) << "the decode did not run on whole";
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, SeekLanding,
    ::testing::Values(SeekCase{"cbr_after_build", Encoding::Cbr, When::AfterBuild, 3210},
                      SeekCase{"vbr_after_build", Encoding::Vbr, When::AfterBuild, 5555},
                      SeekCase{"cbr_after_pause", Encoding::Cbr, When::AfterPause, 4321},
                      SeekCase{"vbr_after_pause", Encoding::Vbr, When::AfterPause, 2468},
                      SeekCase{"untagged_after_pause", Encoding::NoTag, When::AfterPause, 6100},
                      SeekCase{"cbr_while_playing", Encoding::Cbr, When::WhilePlaying, 5020},
                      SeekCase{"vbr_while_playing", Encoding::Vbr, When::WhilePlaying, 3333}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Exact repeats heard through the sound server: a region armed with
// armRegion is recorded from the speaker's monitor and aligned frame by frame
// with the straight decode of the same file. Every pass must be whole and
// start exactly at the region start, with no silence and nothing of what
// follows the region at a wrap. Judged on content only, so a slow machine
// changes nothing but the run time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "audio/align.h"
#include "audio/capture.h"
#include "audio/decode.h"
#include "audio/lesson.h"
#include "heard_lesson.h"
#include "media/player.h"

namespace fs = std::filesystem;
using namespace audiotest;
using namespace std::chrono_literals;
using heardtest::lesson;

namespace {

constexpr std::int64_t kRunOnMs = 500;  // heard past the region after the last pass

struct Heard {
  Pcm pcm;
  int repeatEvents = 0;
  std::string failure;
};

struct RegionCase {
  const char* name;
  Encoding encoding;
  std::int32_t playFromMs;      // seek here before running; -1: no seek
  std::int32_t armAtMs;         // arm once playback has reached this; -1: arm before running
  std::int32_t startMs, endMs;  // endMs past the lesson: the region ends with the stream
  int wraps;
  bool ahead = false;  // armed with armRegionAhead at armAtMs, before the region
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

// Plays the lesson with the case's region armed and records the monitor
// until playback has run kRunOnMs past the region or the stream has ended.
// The timeouts only guard against a hang.
Heard playRegion(const fs::path& mp3, const RegionCase& c) {
  const std::int32_t startMs = c.startMs, endMs = c.endMs;
  const int wraps = c.wraps;
  Heard h;
  MonitorCapture capture;
  if (!capture.start(&h.failure)) return h;
  media::Player player;
  player.setNotify([] {});
  if (player.buildGraph(mp3, media::ParserKind::Mp3Parser) != media::kOk) {
    h.failure = "buildGraph: " + player.lastErrorText();
    return h;
  }
  if (c.playFromMs >= 0) player.seekMs(c.playFromMs);
  bool armed = c.armAtMs < 0;
  if (armed) player.armRegion(startMs, endMs, wraps);
  if (player.run() != media::kOk) {
    h.failure = "run: " + player.lastErrorText();
    return h;
  }
  const std::int32_t stopAt = std::min<std::int32_t>(endMs + kRunOnMs, player.durationMs());
  bool ended = false;
  const auto guard = Clock::now() + 90s;
  while (Clock::now() < guard && !ended) {
    if (!armed && player.positionMs() >= c.armAtMs) {
      if (!c.ahead) {
        player.armRegion(startMs, endMs, wraps);
      } else if (!player.armRegionAhead(startMs, endMs, wraps)) {
        h.failure = "armRegionAhead refused a region well ahead of the sound";
        return h;
      }
      armed = true;
    }
    media::GraphEvent event;
    while (player.takeEvent(event)) {
      if (event.code == media::GraphEventCode::RegionRepeat) ++h.repeatEvents;
      if (event.code == media::GraphEventCode::Complete) ended = true;
      if (event.code == media::GraphEventCode::ErrorAbort) h.failure = "error event: " + event.errorText;
    }
    if (h.repeatEvents >= wraps && player.positionMs() >= stopAt) break;
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(300ms);  // what the sink still holds
  player.stop();
  player.close();
  capture.waitForFrames(capture.frames() + 4410, 10s);
  h.pcm = capture.snapshot();
  if (capture.discontinuities()) h.failure = "the recording lost blocks";
  return h;
}

class RegionRepeat : public ::testing::TestWithParam<RegionCase> {
 protected:
  void SetUp() override {
    if (!monitorAvailable())
      GTEST_SKIP() << "no sound server with a speaker sink (scripts/sound-server.sh start)";
    if (!monitorFaithful())
      GTEST_SKIP() << "the speaker sink rewinds, so its monitor clips stream starts: "
                      "restart the server with scripts/sound-server.sh";
  }
};

TEST_P(RegionRepeat, EveryPassIsWholeAndStartsExactly) {
  const RegionCase& c = GetParam();
  const heardtest::Lesson& l = lesson(c.encoding);
  ASSERT_GT(l.decode.frames(), 0u);
  const PcmView ref = l.decode.view();
  const std::size_t regionStart = std::size_t(framesOfMs(c.startMs));
  const std::size_t regionEnd = std::min<std::size_t>(std::size_t(framesOfMs(c.endMs)), ref.frames);

  const Heard h = playRegion(l.mp3, c);
  ASSERT_TRUE(h.failure.empty()) << h.failure;
  EXPECT_EQ(h.repeatEvents, c.wraps);

  TraceOptions options;  // 1 LSB of tolerance
  const auto pieces = trace(h.pcm.view(), ref, options);
  const auto runs = matches(pieces, 441);
  ASSERT_FALSE(runs.empty()) << "nothing of the lesson was heard";

  // The first pass: the first sound heard is the region's first frame, or
  // the place played from when that lies inside the region.
  const std::size_t firstExpected =
      c.playFromMs >= 0 ? std::size_t(framesOfMs(c.playFromMs)) : regionStart;
  const std::size_t firstSound = heardtest::firstSound(h.pcm.view(), 0, runs.front().capStart);
  EXPECT_EQ(runs.front().capStart, firstSound) << "sound before the region start was heard";
  EXPECT_NEAR(double(runs.front().refStart), double(firstExpected), 1.0)
      << "the first pass does not begin where it should";

  // Each wrap: a jump back from the region end to its start.
  int wrapsHeard = 0;
  for (std::size_t k = 1; k < runs.size(); ++k) {
    const Piece& before = runs[k - 1];
    const Piece& after = runs[k];
    if (after.refStart + 441 > before.refEnd()) continue;
    ++wrapsHeard;
    const WrapFigures w = measureWrap(h.pcm.view(), ref, pieces, before, after, regionStart,
                                      regionEnd, options.toleranceLsb);
    SCOPED_TRACE("wrap " + std::to_string(wrapsHeard));
    EXPECT_LE(std::llabs(w.overrunFrames), 1) << "frames past the region end (negative: missing)";
    EXPECT_EQ(w.gapFrames, 0u) << "silence at the wrap";
    EXPECT_EQ(w.junkFrames, 0u) << "sound at the wrap that is not in the decode";
    EXPECT_LE(std::llabs(w.landingFrames), 1) << "restart not at the region start";
    EXPECT_LE(w.differingFrames, 1u) << "first 100 ms after the wrap differ from the decode";
  }
  EXPECT_EQ(wrapsHeard, c.wraps);

  // After the last pass playback runs on past the region end (or the stream ends).
  const Piece& last = runs.back();
  EXPECT_LE(last.refStart, regionEnd);
  EXPECT_GE(last.refEnd() + 1, std::min<std::size_t>(regionEnd + 4410, ref.frames))
      << "playback did not run on after the last pass";
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, RegionRepeat,
    ::testing::Values(RegionCase{"cbr_mid", Encoding::Cbr, -1, -1, 2000, 3450, 2},
                      RegionCase{"vbr_mid", Encoding::Vbr, -1, -1, 2000, 3450, 2},
                      RegionCase{"untagged_mid", Encoding::NoTag, -1, -1, 2000, 3450, 2},
                      RegionCase{"cbr_from_stream_start", Encoding::Cbr, -1, -1, 0, 1230, 1},
                      RegionCase{"vbr_to_stream_end", Encoding::Vbr, -1, -1, 6500, 20000, 1},
                      // Armed with the position already inside: no seek, the
                      // first pass is the rest of the region.
                      RegionCase{"cbr_armed_inside", Encoding::Cbr, 2600, -1, 2000, 3450, 1},
                      // Armed while playing, as the sentence player does.
                      RegionCase{"vbr_armed_while_playing", Encoding::Vbr, 1800, 2300, 2000, 3450, 1},
                      // Armed ahead while the sound before it plays, as the
                      // sentence player does for the next sentence: playback
                      // flows into a short region and wraps exactly, no seek.
                      RegionCase{"cbr_short_armed_ahead", Encoding::Cbr, 1000, 1200, 2000, 2600, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

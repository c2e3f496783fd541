// A stretch played once with seekSpanMs, as the follow-read window plays a
// sentence's reference sound: heard through the speaker's monitor and
// aligned with the straight decode, it must be exactly the stretch, from its
// first frame to the frame before its end, with nothing after it. The play
// ends as the window ends it: stop() once atEnd() or the position reaches
// the end, whichever the poll sees first.

#include <gtest/gtest.h>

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

struct SpanCase {
  const char* name;
  Encoding encoding;
  std::int32_t startMs, endMs;  // endMs past the lesson: to the end of the stream
  int plays;                    // played this many times in a row on one graph
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class PlayerSpan : public ::testing::TestWithParam<SpanCase> {
 protected:
  void SetUp() override {
    if (!monitorAvailable()) GTEST_SKIP() << "no sound server (scripts/sound-server.sh start)";
    if (!monitorFaithful()) GTEST_SKIP() << "the speaker sink rewinds; restart the server";
  }
};

TEST_P(PlayerSpan, HeardExactlyAndNothingAfter) {
  const SpanCase& c = GetParam();
  const heardtest::Lesson& l = heardtest::lesson(c.encoding);
  const PcmView ref = l.decode.view();
  const std::size_t spanStart = std::size_t(framesOfMs(c.startMs));
  const std::size_t spanEnd = std::min<std::size_t>(std::size_t(framesOfMs(c.endMs)), ref.frames);

  MonitorCapture capture;
  std::string failure;
  ASSERT_TRUE(capture.start(&failure)) << failure;
  media::Player player;
  player.setNotify([] {});
  ASSERT_EQ(player.buildGraph(l.mp3, media::ParserKind::Mpeg1Splitter), media::kOk)
      << player.lastErrorText();
  for (int play = 0; play < c.plays; ++play) {
    player.seekSpanMs(c.startMs, c.endMs);
    ASSERT_EQ(player.run(), media::kOk);
    const auto guard = Clock::now() + 60s;
    // The follow window's 10 ms poll.
    while (Clock::now() < guard && !player.atEnd() && player.positionMs() < c.endMs) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_LT(Clock::now(), guard) << "the stretch never ended";
    player.stop();
    std::this_thread::sleep_for(400ms);  // silence between the plays
  }
  player.close();
  capture.waitForFrames(capture.frames() + 4410, 10s);
  const Pcm heard = capture.snapshot();

  const auto pieces = trace(heard.view(), ref, TraceOptions{});
  const auto runs = matches(pieces, 441);
  ASSERT_EQ(runs.size(), std::size_t(c.plays)) << "each play heard once, whole";
  for (const Piece& run : runs) {
    EXPECT_NEAR(double(run.refStart), double(spanStart), 1.0) << "did not start at the stretch";
    EXPECT_NEAR(double(run.refEnd()), double(spanEnd), 1.0) << "did not end at the stretch's end";
    const std::size_t after = std::min(run.capEnd + 1 + 4410, heard.frames());
    EXPECT_EQ(heardtest::firstSound(heard.view(), run.capEnd + 1, after), after)
        << "sound after the stretch";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, PlayerSpan,
    ::testing::Values(SpanCase{"cbr_mid", Encoding::Cbr, 2000, 3450, 1},
                      SpanCase{"vbr_mid_twice", Encoding::Vbr, 2000, 3450, 2},
                      SpanCase{"untagged_short", Encoding::NoTag, 2000, 2600, 1},
                      SpanCase{"cbr_from_stream_start", Encoding::Cbr, 0, 1230, 1},
                      SpanCase{"cbr_to_stream_end", Encoding::Cbr, 6500, 20000, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

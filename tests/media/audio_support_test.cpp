// The measuring tool of the media tests: a recording put together by hand
// from a lesson (silence, stretches of the lesson, noise) must be cut into
// the pieces it was made of, and a wrap's figures must come out as made.
// A fault here would let a faulty repeat pass unseen.

#include <gtest/gtest.h>

#include <random>

#include "audio/align.h"
#include "audio/lesson.h"

using namespace audiotest;

namespace {

struct WrapCase {
  const char* name;
  std::int64_t overrun;  // frames past the region end before the wrap (negative: cut short)
  std::size_t gap;       // zero frames at the wrap
  std::size_t junk;      // noise frames at the wrap, which replace the region's first frames
  std::int64_t landing;  // the restart's place less the region start
  bool dither;           // +-1 LSB added everywhere
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapMeasure : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapMeasure, FiguresAreThoseTheRecordingWasMadeWith) {
  const WrapCase c = GetParam();
  const Pcm ref = synthesize(5, 3000);
  const std::size_t a = 44100, b = 88200;  // region [1 s, 2 s)
  std::mt19937 rng(1);
  std::vector<std::int16_t> heard(2 * 3000, 0);  // silence first
  auto append = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      for (int ch = 0; ch < 2; ++ch) heard.push_back(ref.samples[2 * (from + i) + std::size_t(ch)]);
  };
  append(a, std::size_t(std::int64_t(b - a) + c.overrun));
  heard.insert(heard.end(), 2 * c.gap, 0);
  std::uniform_int_distribution<int> noise(-8000, 8000);
  for (std::size_t i = 0; i < 2 * c.junk; ++i) heard.push_back(std::int16_t(noise(rng)));
  append(std::size_t(std::int64_t(a) + c.landing) + c.junk, 20000);
  if (c.dither) {
    std::uniform_int_distribution<int> lsb(-1, 1);
    for (auto& s : heard)
      if (s != 0) s = std::int16_t(s + lsb(rng));
  }
  Pcm cap;
  cap.samples = heard;

  const auto pieces = trace(cap.view(), ref.view(), TraceOptions{});
  const auto runs = matches(pieces, 441);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].capStart, 3000u);
  EXPECT_EQ(runs[0].refStart, a);
  const WrapFigures w = measureWrap(cap.view(), ref.view(), pieces, runs[0], runs[1], a, b, 1);
  // A chance match of a frame or two at a seam is within the slack of one frame.
  EXPECT_NEAR(double(w.overrunFrames), double(c.overrun), 1.0);
  EXPECT_EQ(w.gapFrames, c.gap);
  EXPECT_NEAR(double(w.junkFrames), double(c.junk), 2.0);
  EXPECT_EQ(w.landingFrames, c.landing);
  const std::size_t differing = c.landing != 0 ? 4410 : c.junk;
  EXPECT_NEAR(double(w.differingFrames), double(differing), 2.0 + double(differing) / 100);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, WrapMeasure,
    ::testing::Values(WrapCase{"exact", 0, 0, 0, 0, false},
                      WrapCase{"exact_dithered", 0, 0, 0, 0, true},
                      WrapCase{"gap", 0, 300, 0, 0, false},
                      WrapCase{"overrun", 200, 0, 0, 0, true},
                      WrapCase{"cut_short", -150, 0, 0, 0, false},
                      WrapCase{"late_landing", 0, 0, 0, 57, false},
                      WrapCase{"early_landing", 0, 0, 0, -30, true},
                      WrapCase{"cold_decoder_junk", 0, 120, 900, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Locate, FindsAStretchOfTheLessonToTheFrame) {
  const Pcm ref = synthesize(9, 4000);
  for (std::size_t at : {0u, 1u, 12345u, 100000u, 176400u - 2048u}) {
    const auto where = locate(ref.view(), 0, ref.frames(), ref.view().slice(at, 2048));
    ASSERT_TRUE(where);
    EXPECT_EQ(where->refFrame, at);
    EXPECT_GT(where->score, 0.999);
  }
  // Another lesson's sound is nowhere in it.
  const Pcm other = synthesize(10, 100);
  const auto where = locate(ref.view(), 0, ref.frames(), other.view().slice(0, 2048));
  ASSERT_TRUE(where);
  EXPECT_LT(where->score, 0.3);  // far below TraceOptions::minScore
}

}  // namespace

// Practice playback heard through the sound server: a sentence played
// slower or faster keeps its pitch and lasts its length divided by the
// speed; a pause after each play is silent and as long as asked, and the
// play after it starts whole. The lesson is made of tones, one per stretch,
// so that stretched sound is still told apart by frequency. Judged on the
// recorded sound only (lengths in recorded frames), not on wall-clock time.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio/capture.h"
#include "audio/tones.h"
#include "media/player.h"
#include "media_fixtures.h"

namespace fs = std::filesystem;
using namespace audiotest;
using namespace std::chrono_literals;

namespace {

// Before the sentence, the sentence [kA, kB) and the next sentence [kB, kC).
constexpr std::int64_t kA = 1000, kB = 2500, kC = 4500, kLessonMs = 6000;
constexpr double kBeforeHz = 220, kSentenceHz = 440, kNextHz = 880;
enum Tone { kBefore = 0, kSentence = 1, kNext = 2 };

struct PracticeCase {
  const char* name;
  double rate;
  int wraps;
  std::int32_t pauseMs;
};

void PrintTo(const PracticeCase& c, std::ostream* os) { *os << c.name; }

class PracticePlayback : public ::testing::TestWithParam<PracticeCase> {
 public:
  static const fs::path* mp3Path() { return mp3_; }
  static void SetUpTestSuite() {
    std::string error;
    mp3_ = new fs::path(dir_.path() / "tones.mp3");
    ok_ = encodeTones(*mp3_, kLessonMs,
                      {{0, kA, kBeforeHz}, {kA, kB, kSentenceHz}, {kB, kLessonMs, kNextHz}}, &error);
  }
  void SetUp() override {
    if (!monitorAvailable())
      GTEST_SKIP() << "no sound server with a speaker sink (scripts/sound-server.sh start)";
    ASSERT_TRUE(ok_) << "lame could not make the tone lesson";
  }
  static inline mediatest::TempDir dir_;
  static inline fs::path* mp3_ = nullptr;
  static inline bool ok_ = false;
};

// Plays the sentence with the case's speed, wraps and pause, on into the
// next sentence, and returns what the monitor heard.
Pcm playSentence(const PracticeCase& c, int* repeatEvents, std::string* failure) {
  MonitorCapture capture;
  if (!capture.start(failure)) return {};
  media::Player player;
  player.setNotify([] {});
  if (player.buildGraph(*PracticePlayback::mp3Path(), media::ParserKind::Mp3Parser) != media::kOk) {
    *failure = "buildGraph: " + player.lastErrorText();
    return {};
  }
  player.setRate(c.rate);
  player.armRegion(std::int32_t(kA), std::int32_t(kB), c.wraps, c.pauseMs);
  if (player.run() != media::kOk) {
    *failure = "run: " + player.lastErrorText();
    return {};
  }
  const auto guard = Clock::now() + 90s;
  while (Clock::now() < guard) {
    media::GraphEvent event;
    while (player.takeEvent(event)) {
      if (event.code == media::GraphEventCode::RegionRepeat) ++*repeatEvents;
      if (event.code == media::GraphEventCode::ErrorAbort) *failure = "error: " + event.errorText;
    }
    if (*repeatEvents >= c.wraps && player.positionMs() >= kB + 500) break;
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(500ms);  // what the sink still holds
  player.stop();
  player.close();
  capture.waitForFrames(capture.frames() + 4410, 10s);
  if (capture.discontinuities()) *failure = "the recording lost blocks";
  return capture.snapshot();
}

TEST_P(PracticePlayback, EachPlayLastsItsLengthOverTheSpeedWithItsPitch) {
  const PracticeCase& c = GetParam();
  int repeats = 0;
  std::string failure;
  const Pcm heard = playSentence(c, &repeats, &failure);
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(repeats, c.wraps);

  // A few milliseconds of silence where a play meets its pause (the
  // stretcher's overlap search) count with the play.
  int dropouts = 0;
  std::vector<ToneRun> runs = joinDropouts(toneRuns(heard.view(), {kBeforeHz, kSentenceHz, kNextHz}),
                                           std::size_t(framesOfMs(20)), &dropouts);
  std::string listing;
  for (const ToneRun& r : runs) {
    listing += std::to_string(r.tone) + ":" + std::to_string(r.start) + "+" +
               std::to_string(std::lround(r.ms())) + "ms ";
  }
  SCOPED_TRACE("heard runs (tone:frame+length) " + listing);
  // From the first sound of the sentence to the first of the next one.
  std::size_t first = 0;
  while (first < runs.size() && runs[first].tone == -1) ++first;
  ASSERT_LT(first, runs.size()) << "nothing was heard";
  std::size_t next = first;
  while (next < runs.size() && runs[next].tone != kNext) ++next;
  ASSERT_LT(next, runs.size()) << "the next sentence was never heard";
  std::vector<ToneRun> plays, pauses;
  for (std::size_t k = first; k < next; ++k) {
    ASSERT_NE(runs[k].tone, kBefore) << "what lies before the sentence was heard at run " << k;
    (runs[k].tone == kSentence ? plays : pauses).push_back(runs[k]);
  }
  if (runs[next - 1].tone == -1) pauses.back().end = runs[next].start;

  const double playMs = double(kB - kA) / c.rate;
  constexpr double kToleranceMs = 20;
  if (c.pauseMs == 0) {
    // Back to back: one stretch of the sentence's tone, every play in it.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NEAR(plays[0].ms(), playMs * (c.wraps + 1), kToleranceMs * (c.wraps + 1));
  } else {
    ASSERT_EQ(plays.size(), std::size_t(c.wraps + 1)) << "plays heard apart";
    ASSERT_EQ(pauses.size(), plays.size()) << "a pause after every play";
    for (std::size_t k = 0; k < plays.size(); ++k) {
      EXPECT_NEAR(plays[k].ms(), playMs, kToleranceMs) << "play " << k + 1;
      EXPECT_NEAR(pauses[k].ms(), double(c.pauseMs), kToleranceMs) << "pause " << k + 1;
    }
  }
  for (const ToneRun& p : plays) {
    // Away from the edges, where the stretcher blends.
    const std::size_t margin = std::size_t(framesOfMs(30));
    const double hz = toneFrequency(heard.view(), p.start + margin, p.end - margin);
    EXPECT_NEAR(hz, kSentenceHz, kSentenceHz * 0.01) << "the pitch moved";
  }
}

// A jump made at a speed other than 1: the stretcher still holds sound from
// before the jump, which must not be heard at the start of what follows.
TEST_F(PracticePlayback, AJumpWhileSlowStartsWithWhatItJumpedTo) {
  std::string failure;
  MonitorCapture capture;
  ASSERT_TRUE(capture.start(&failure)) << failure;
  media::Player player;
  player.setNotify([] {});
  ASSERT_EQ(player.buildGraph(*mp3Path(), media::ParserKind::Mp3Parser), media::kOk);
  player.setRate(0.7);
  player.seekMs(std::int32_t(kB + 200));
  ASSERT_EQ(player.run(), media::kOk);
  const auto guard = Clock::now() + 30s;
  while (Clock::now() < guard && player.positionMs() < kB + 800) std::this_thread::sleep_for(10ms);
  player.pause();
  std::this_thread::sleep_for(800ms);  // silence in the recording between the two
  player.seekMs(std::int32_t(kA));
  ASSERT_EQ(player.run(), media::kOk);
  while (Clock::now() < guard && player.positionMs() < kA + 600) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(500ms);
  player.stop();
  player.close();
  capture.waitForFrames(capture.frames() + 4410, 10s);
  const Pcm heard = capture.snapshot();

  const std::vector<ToneRun> runs = toneRuns(heard.view(), {kBeforeHz, kSentenceHz, kNextHz});
  std::string listing;
  for (const ToneRun& r : runs) listing += std::to_string(r.tone) + ":" + std::to_string(std::lround(r.ms())) + "ms ";
  // The next sentence, a silence of the pause, then the sentence alone.
  std::size_t k = 0;
  while (k < runs.size() && runs[k].tone != kNext) ++k;
  while (k < runs.size() && !(runs[k].tone == -1 && runs[k].ms() >= 300)) ++k;
  ASSERT_LT(k + 1, runs.size()) << listing;
  EXPECT_EQ(runs[k + 1].tone, kSentence) << "heard first after the jump: " << listing;
  EXPECT_GE(runs[k + 1].ms(), 500) << listing;
}

// The position rests during a pause longer than the stall watch's limit
// (4 s without movement while playing means a hung output): the watch must
// see the silence still flowing, and the position must rest before the end
// of the play, neither counting a play nor reaching the next sentence.
TEST_F(PracticePlayback, ALongPauseIsNeitherAStallNorAPlay) {
  media::Player player;
  player.setNotify([] {});
  ASSERT_EQ(player.buildGraph(*mp3Path(), media::ParserKind::Mp3Parser), media::kOk);
  player.armRegion(std::int32_t(kA), std::int32_t(kB), 1, 5000);
  ASSERT_EQ(player.run(), media::kOk);
  int repeats = 0;
  bool rested = false;
  const auto guard = Clock::now() + 40s;
  while (Clock::now() < guard && repeats == 0) {
    media::GraphEvent event;
    while (player.takeEvent(event)) {
      ASSERT_NE(event.code, media::GraphEventCode::ErrorAbort) << event.errorText;
      if (event.code == media::GraphEventCode::RegionRepeat) ++repeats;
    }
    const std::int32_t at = player.positionMs();
    EXPECT_LT(at, kB) << "the position left the sentence during its pause";
    if (at == kB - 1) rested = true;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(repeats, 1);
  EXPECT_TRUE(rested) << "the position did not rest at the end of the play";
  player.stop();
  player.close();
}

// The speed changed while the sentence plays (normal, slower, faster, back
// to normal): the sound goes on with nothing but the sentence, still at its
// pitch, and the plays are all heard. At a change of rate the stretcher
// stamps what it still holds anew, which leaves a break of up to its queue
// (about 50 ms) in the sound, but nothing of the content is skipped.
TEST_F(PracticePlayback, SpeedChangedWhilePlayingGoesOnWithTheSentence) {
  std::string failure;
  MonitorCapture capture;
  ASSERT_TRUE(capture.start(&failure)) << failure;
  media::Player player;
  player.setNotify([] {});
  ASSERT_EQ(player.buildGraph(*mp3Path(), media::ParserKind::Mp3Parser), media::kOk);
  player.armRegion(std::int32_t(kA), std::int32_t(kB), 3);
  ASSERT_EQ(player.run(), media::kOk);
  int repeats = 0;
  const double rates[] = {0.7, 1.3, 1.0};
  std::size_t changes = 0;
  auto next = Clock::now() + 700ms;
  const auto guard = Clock::now() + 60s;
  while (Clock::now() < guard) {
    media::GraphEvent event;
    while (player.takeEvent(event)) {
      if (event.code == media::GraphEventCode::RegionRepeat) ++repeats;
      ASSERT_NE(event.code, media::GraphEventCode::ErrorAbort) << event.errorText;
    }
    if (changes < std::size(rates) && Clock::now() >= next) {
      player.setRate(rates[changes++]);
      next = Clock::now() + 900ms;
    }
    if (repeats >= 3 && player.positionMs() >= kB + 300) break;
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(500ms);
  player.stop();
  player.close();
  capture.waitForFrames(capture.frames() + 4410, 10s);
  const Pcm heard = capture.snapshot();
  EXPECT_EQ(repeats, 3);

  int breaks = 0;
  const std::vector<ToneRun> runs = joinDropouts(
      toneRuns(heard.view(), {kBeforeHz, kSentenceHz, kNextHz}), std::size_t(framesOfMs(80)), &breaks);
  std::string listing;
  for (const ToneRun& r : runs) listing += std::to_string(r.tone) + ":" + std::to_string(std::lround(r.ms())) + "ms ";
  EXPECT_LE(breaks, int(std::size(rates)));
  // Silence, the sentence's four plays, the next sentence.
  std::size_t k = 0;
  while (k < runs.size() && runs[k].tone == -1) ++k;
  ASSERT_LT(k + 1, runs.size()) << listing;
  EXPECT_EQ(runs[k].tone, kSentence) << listing;
  EXPECT_EQ(runs[k + 1].tone, kNext) << "a break or something else within the plays: " << listing;
  const double hz = toneFrequency(heard.view(), runs[k].start, runs[k].end);
  EXPECT_NEAR(hz, kSentenceHz, kSentenceHz * 0.01) << "the pitch moved";
}

// The follow-read reference at another speed: a stretch played once and
// ended (seekSpanMs) is heard whole, as long as its length over the speed,
// with nothing after it.
TEST_F(PracticePlayback, AStretchPlayedOnceSlowerIsHeardWhole) {
  std::string failure;
  MonitorCapture capture;
  ASSERT_TRUE(capture.start(&failure)) << failure;
  media::Player player;
  player.setNotify([] {});
  ASSERT_EQ(player.buildGraph(*mp3Path(), media::ParserKind::Mp3Parser), media::kOk);
  player.setRate(0.7);
  player.seekSpanMs(std::int32_t(kA), std::int32_t(kB));
  ASSERT_EQ(player.run(), media::kOk);
  bool complete = false;
  const auto guard = Clock::now() + 30s;
  while (Clock::now() < guard && !complete) {
    media::GraphEvent event;
    while (player.takeEvent(event)) complete = complete || event.code == media::GraphEventCode::Complete;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(complete);
  std::this_thread::sleep_for(500ms);
  player.stop();
  player.close();
  capture.waitForFrames(capture.frames() + 4410, 10s);
  const Pcm heard = capture.snapshot();
  const std::vector<ToneRun> runs = toneRuns(heard.view(), {kBeforeHz, kSentenceHz, kNextHz});
  std::string listing;
  for (const ToneRun& r : runs) listing += std::to_string(r.tone) + ":" + std::to_string(std::lround(r.ms())) + "ms ";
  std::vector<ToneRun> sound;
  for (const ToneRun& r : runs) {
    if (r.tone != -1) sound.push_back(r);
  }
  ASSERT_EQ(sound.size(), 1u) << listing;
  EXPECT_EQ(sound[0].tone, kSentence) << listing;
  EXPECT_NEAR(sound[0].ms(), double(kB - kA) / 0.7, 20) << listing;
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, PracticePlayback,
    ::testing::Values(PracticeCase{"Slower", 0.7, 2, 0}, PracticeCase{"Faster", 1.3, 2, 0},
                      PracticeCase{"SlowerWithPause", 0.7, 1, 1500},
                      PracticeCase{"NormalWithPause", 1.0, 1, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

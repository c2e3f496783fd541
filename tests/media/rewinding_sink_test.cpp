// Region wraps on an output that rewinds (as real devices and a plain null
// sink do): the test loads a null sink of its own without norewinds, makes it
// the default output while it runs, and plays a region with wraps into it.
// Such a sink's monitor loses what it re-renders, so the test judges the
// Player by what it reports: each RegionRepeat must come when the wrap is
// heard, i.e. with the heard position back inside the region, and the heard
// position must never be past the region's end while wraps are still owed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "media_fixtures.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSink = "rewinding_speaker";

std::string firstLine(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, p)) out = line;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

struct WrapCase {
  const char* name;
  std::int32_t armAtMs;  // -1: armed before running; else armed once the position reaches it
  std::int32_t startMs, endMs;
  int wraps;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

// A null sink that rewinds, the default output while the fixture lives, kept
// awake by a silent stream.
class RewindingSink : public ::testing::TestWithParam<WrapCase> {
 protected:
  void SetUp() override {
    if (!soundServerRunning()) GTEST_SKIP() << "no sound server (scripts/sound-server.sh start)";
    previousDefault_ = firstLine("pactl get-default-sink 2>/dev/null");
    module_ = firstLine(std::string("pactl load-module module-null-sink sink_name=") + kSink +
                        " sink_properties=device.description=RewindingSpeaker 2>/dev/null");
    ASSERT_FALSE(module_.empty()) << "the test's null sink could not be loaded";
    ASSERT_TRUE(run(std::string("pactl set-default-sink ") + kSink));
    awake_ = ::popen((std::string("pacat -d ") + kSink +
                      " --playback --raw --format=s16le --rate=44100 --channels=2"
                      " --latency-msec=20 < /dev/zero & echo $!")
                         .c_str(),
                     "r");
    char pid[32] = {};
    if (awake_ && std::fgets(pid, sizeof pid, awake_)) awakePid_ = std::atoi(pid);
    ASSERT_GT(awakePid_, 0) << "pacat did not start";
    ASSERT_TRUE(waitSinkAwake(kSink, 10s)) << "the test's sink did not leave its idle schedule";
  }

  void TearDown() override {
    if (awakePid_ > 0) run("kill " + std::to_string(awakePid_));
    if (awake_) ::pclose(awake_);
    if (!previousDefault_.empty()) run("pactl set-default-sink " + previousDefault_);
    if (!module_.empty()) run("pactl unload-module " + module_);
  }

  TempDir dir_;

 private:
  std::string previousDefault_;
  std::string module_;
  FILE* awake_ = nullptr;
  int awakePid_ = -1;
};

TEST_P(RewindingSink, WrapsAreReportedWhenHeard) {
  const WrapCase& c = GetParam();
  const auto mp3 = makeToneMp3(dir_, "tones.mp3", {{1.0, 440}, {1.0, 660}, {1.0, 880}});
  media::Player player;
  player.setNotify([] {});
  ASSERT_EQ(player.buildGraph(mp3, media::ParserKind::Mp3Parser), media::kOk) << player.lastErrorText();
  bool armed = c.armAtMs < 0;
  if (armed) player.armRegion(c.startMs, c.endMs, c.wraps);
  ASSERT_EQ(player.run(), media::kOk);

  std::vector<std::int32_t> reportedAt;  // heard position right after each RegionRepeat
  std::int32_t pastEndOwed = -1;         // a position past the end while wraps were owed
  bool complete = false;
  const auto guard = std::chrono::steady_clock::now() + 30s;
  while (!complete && std::chrono::steady_clock::now() < guard) {
    const std::int32_t position = player.positionMs();
    if (!armed && position >= c.armAtMs) {
      player.armRegion(c.startMs, c.endMs, c.wraps);
      armed = true;
    }
    for (const media::GraphEvent& e : takeEvents(player)) {
      if (e.code == media::GraphEventCode::RegionRepeat) reportedAt.push_back(player.positionMs());
      if (e.code == media::GraphEventCode::Complete) complete = true;
      if (e.code == media::GraphEventCode::ErrorAbort) FAIL() << "error event: " << e.errorText;
    }
    if (armed && int(reportedAt.size()) < c.wraps && position > c.endMs && pastEndOwed < 0)
      pastEndOwed = position;
    waitMs(5);
  }
  player.close();

  EXPECT_TRUE(complete) << "playback did not reach the end";
  ASSERT_EQ(int(reportedAt.size()), c.wraps);
  for (std::size_t i = 0; i < reportedAt.size(); ++i) {
    // Reported when heard: the position has just jumped back to the start.
    EXPECT_GE(reportedAt[i], c.startMs) << "wrap " << i + 1;
    EXPECT_LT(reportedAt[i], c.startMs + (c.endMs - c.startMs) / 2)
        << "wrap " << i + 1 << " reported late (the position was already past the region's middle)";
  }
  EXPECT_EQ(pastEndOwed, -1) << "the position ran past the region's end before its wraps were heard";
}

INSTANTIATE_TEST_SUITE_P(
    Regions, RewindingSink,
    ::testing::Values(WrapCase{"armed_before_running", -1, 500, 1300, 2},
                      // As the sentence player does when playback runs on
                      // into the next sentence.
                      WrapCase{"armed_while_playing", 700, 1000, 1800, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

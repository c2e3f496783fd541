// MP3s with megabytes of junk after or before a second of audio: the length
// is that of the audio, and playback comes to an end (or fails) rather than
// going on in silence while the parser searches the junk.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "media_fixtures.h"

using namespace mediatest;

namespace {

struct JunkCase {
  const char* name;
  std::size_t junkBefore;
  std::size_t junkAfter;
};

void appendJunk(std::ofstream& out, std::size_t bytes, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<char> block(64 * 1024);
  while (bytes > 0) {
    for (char& c : block) c = char(rng());
    const std::size_t n = std::min(bytes, block.size());
    out.write(block.data(), std::streamsize(n));
    bytes -= n;
  }
}

class JunkFile : public ::testing::TestWithParam<JunkCase> {};

TEST_P(JunkFile, LengthIsTheAudiosAndPlaybackEnds) {
  ASSERT_TRUE(soundServerRunning()) << "no sound server (PULSE_RUNTIME_PATH?)";
  const JunkCase& c = GetParam();
  TempDir dir;
  const auto audio = makeToneMp3(dir, "audio.mp3", {{1.0, 440}});
  const auto file = dir / "junk.mp3";
  {
    std::ifstream in(audio, std::ios::binary);
    std::ofstream out(file, std::ios::binary);
    appendJunk(out, c.junkBefore, 1);
    out << in.rdbuf();
    appendJunk(out, c.junkAfter, 2);
  }
  media::Player player;
  int code = media::kErrFormat;
  for (auto kind : {media::ParserKind::Mp3Parser, media::ParserKind::Mpeg1Splitter}) {
    code = player.buildGraph(file, kind);
    if (code == media::kOk) break;
  }
  if (code != media::kOk) {
    // Refusing the file is a fair outcome, as a format failure.
    EXPECT_EQ(code, media::kErrFormat) << player.lastErrorText();
    return;
  }
  EXPECT_NEAR(player.durationMs(), 1000, 150);
  ASSERT_EQ(player.run(), media::kOk);
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {  // a guard of 8 s for one second of audio
    waitMs(20);
    ended = player.atEnd();
    for (const auto& e : takeEvents(player)) {
      ended |= e.code == media::GraphEventCode::Complete || e.code == media::GraphEventCode::ErrorAbort;
    }
  }
  EXPECT_TRUE(ended) << "still playing at " << player.positionMs() << " ms of "
                     << player.durationMs();
  player.close();
}

INSTANTIATE_TEST_SUITE_P(Files, JunkFile,
                         ::testing::Values(JunkCase{"junk_after", 0, 4'000'000},
                                           JunkCase{"junk_before", 2'000'000, 0},
                                           JunkCase{"junk_around", 1'000'000, 3'000'000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

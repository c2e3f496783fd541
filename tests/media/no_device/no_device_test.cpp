// Without any audio output (the sound server's address leads nowhere, set
// before GStreamer starts), the components check reports a system problem and
// a build fails with kErrNoRenderer, leaving the Player free to build again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "media_fixtures.h"

using namespace mediatest;

TEST(NoAudioDevice, BuildFailsWithNoRenderer) {
  TempDir dir;
  const auto file = makeToneMp3(dir, "tone.mp3", {{1, 440}});
  EXPECT_FALSE(media::findDefaultAudioRenderer());
  EXPECT_EQ(media::checkAudioComponents(), 0);
  media::Player player;
  for (auto kind : {media::ParserKind::Mp3Parser, media::ParserKind::Mpeg1Splitter}) {
    EXPECT_EQ(player.buildGraph(file, kind), media::kErrNoRenderer);
    EXPECT_FALSE(player.built());
    EXPECT_FALSE(player.lastErrorText().empty());
  }
  player.close();
}

int main(int argc, char** argv) {
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse-socket", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

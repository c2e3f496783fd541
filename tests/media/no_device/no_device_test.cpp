// Without any audio output (the sound server's address leads nowhere, set
// before GStreamer starts), the components check reports a system problem and
// a build fails with kErrNoRenderer, leaving the Player free to build again.
// Missing plugins are checked here too, away from the other media tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <gst/gst.h>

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

// Elements taken out of this process's registry stand for plugins that are
// not installed (each CTest case runs in a process of its own).
void forgetElement(const char* name) {
  GstRegistry* registry = gst_registry_get();
  if (GstPluginFeature* feature = gst_registry_lookup_feature(registry, name)) {
    gst_registry_remove_feature(registry, feature);
    gst_object_unref(feature);
  }
}

TEST(MissingElements, DecoderOrParserMissingIsTheProgramsProblem) {
  TempDir dir;
  const auto file = makeToneMp3(dir, "tone.mp3", {{1, 440}});
  gst_init(nullptr, nullptr);
  forgetElement("id3demux");
  media::Player player;
  EXPECT_EQ(player.buildGraph(file, media::ParserKind::Mpeg1Splitter), media::kErrMissingElement);
  forgetElement("mpg123audiodec");
  EXPECT_EQ(media::checkAudioComponents(), -1);
  EXPECT_EQ(player.buildGraph(file, media::ParserKind::Mp3Parser), media::kErrMissingElement);
  EXPECT_FALSE(player.lastErrorText().empty());
  EXPECT_FALSE(player.built());
}

int main(int argc, char** argv) {
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse-socket", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Building the pipeline: which files each parse path takes, the failure
// codes and texts, and that a failed or closed Player can be built again.
#include <gtest/gtest.h>

#include <fstream>

#include "media_fixtures.h"

using namespace mediatest;
using media::ParserKind;

namespace {

// An ID3v2.3 tag of `size` bytes of picture data (a cover image) in front
// of the audio.
void prependId3Tag(const std::filesystem::path& file, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  std::string audio((std::istreambuf_iterator<char>(in)), {});
  in.close();
  std::string frameData = std::string("\0image/jpeg\0\x03\0", 15);
  for (std::size_t i = 0; i < size; ++i) frameData.push_back(char((i * 7919) >> 3));
  std::string frame = "APIC";
  const std::uint32_t n = std::uint32_t(frameData.size());
  frame += {char(n >> 24), char(n >> 16), char(n >> 8), char(n), 0, 0};
  frame += frameData;
  const std::uint32_t t = std::uint32_t(frame.size());
  std::string tag = std::string("ID3\x03\0\0", 6);
  tag += {char((t >> 21) & 0x7f), char((t >> 14) & 0x7f), char((t >> 7) & 0x7f), char(t & 0x7f)};
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << tag << frame << audio;
}

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(soundServerRunning()) << "these tests need a sound server"; }
  TempDir dir_;
};

TEST_F(BuildTest, ComponentsAndOutputDevicePresent) {
  EXPECT_TRUE(media::findDefaultAudioRenderer());
  EXPECT_EQ(media::checkAudioComponents(), 1);
}

struct BadFile {
  const char* name;
  int expected;  // for both parse paths
};

TEST_F(BuildTest, BadFilesFailOnBothPathsAndLeaveNothingBuilt) {
  const auto good = makeToneMp3(dir_, "good.mp3", {{1, 440}});
  {
    std::ofstream(dir_ / "text.mp3") << "This is a shopping list, not a recording.\n";
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir_ / "truncated.mp3", std::ios::binary) << bytes.substr(0, 300);
    std::ofstream(dir_ / "empty.mp3");
  }
  const BadFile cases[] = {
      {"missing.mp3", media::kErrOpen},
      {"text.mp3", media::kErrFormat},
      {"truncated.mp3", media::kErrFormat},  // less than one frame
      {"empty.mp3", media::kErrFormat},
  };
  media::Player player;
  for (const BadFile& c : cases) {
    for (ParserKind kind : {ParserKind::Mp3Parser, ParserKind::Mpeg1Splitter}) {
      SCOPED_TRACE(std::string(c.name) + (kind == ParserKind::Mp3Parser ? " plain" : " tagged"));
      EXPECT_EQ(player.buildGraph(dir_ / c.name, kind), c.expected) << player.lastErrorText();
      EXPECT_FALSE(player.built());
      EXPECT_FALSE(player.lastErrorText().empty());
      EXPECT_LE(player.lastErrorText().size(), 255u);
      // Nothing stays built: the operations answer as on an empty Player.
      EXPECT_EQ(player.run(), media::kErrNotBuilt);
      EXPECT_EQ(player.positionMs(), 0);
      player.close();
    }
  }
  // The same object builds a good file afterwards.
  EXPECT_EQ(player.buildGraph(good, ParserKind::Mp3Parser), media::kOk) << player.lastErrorText();
  EXPECT_TRUE(player.built());
}

TEST_F(BuildTest, TaggedFileFailsThePlainParserAndBuildsWithTheSplitterOnTheSameObject) {
  const auto file = makeToneMp3(dir_, "tagged.mp3", {{3, 440}});
  prependId3Tag(file, 3'000'000);  // a 3 MB cover picture
  media::Player player;
  EXPECT_EQ(player.buildGraph(file, ParserKind::Mp3Parser), media::kErrFormat);
  EXPECT_FALSE(player.built());
  ASSERT_EQ(player.buildGraph(file, ParserKind::Mpeg1Splitter), media::kOk)
      << player.lastErrorText();
  // The tag is not audio: the length is that of the tones.
  EXPECT_EQ(player.durationMs(), 3000);
}

TEST_F(BuildTest, BothPathsTakeAPlainFileAndReportItsLength) {
  struct Case {
    const char* name;
    const char* lame;
    int durationMs;
  } cases[] = {
      {"cbr.mp3", "-b 128", 2500},
      {"vbr.mp3", "-V 2", 2500},
      // No room for a header frame at 32 kbit/s: the encoder's delay and
      // padding stay in the stream (98 frames of 576 samples at 22050 Hz).
      {"mono22k.mp3", "-m m --resample 22.05 -b 32", 2560},
  };
  for (const Case& c : cases) {
    const auto file = makeToneMp3(dir_, c.name, {{2.5, 440}}, c.lame);
    for (ParserKind kind : {ParserKind::Mp3Parser, ParserKind::Mpeg1Splitter}) {
      SCOPED_TRACE(c.name);
      media::Player player;
      ASSERT_EQ(player.buildGraph(file, kind), media::kOk) << player.lastErrorText();
      EXPECT_EQ(player.durationMs(), c.durationMs);
      EXPECT_EQ(player.positionMs(), 0);
      EXPECT_FALSE(player.atEnd());
    }
  }
}

TEST_F(BuildTest, CloseOnANeverBuiltOrFailedPlayerDoesNothing) {
  media::Player never;
  never.close();
  EXPECT_FALSE(never.built());
  media::Player failed;
  EXPECT_NE(failed.buildGraph(dir_ / "missing.mp3", ParserKind::Mpeg1Splitter), media::kOk);
  failed.close();
  failed.close();
  EXPECT_FALSE(failed.built());
  // Operations on an empty Player are harmless.
  failed.seekMs(1000);
  failed.setVolume(-10000);
  failed.setChannel(1);
  failed.armRegion(0, 1000, 2);
  EXPECT_EQ(failed.durationMs(), 0);
  EXPECT_FALSE(failed.atEnd());
  media::GraphEvent event;
  EXPECT_FALSE(failed.takeEvent(event));
}

TEST_F(BuildTest, TwoHourFileWithoutHeaderBuildsAndSeeksNearItsEnd) {
  // Two hours of frames, made by repeating a short stream without its header
  // frame: the build prerolls without walking the file, and the length comes
  // from the background frame count.
  const auto one = makeToneMp3(dir_, "piece.mp3", {{30, 440}}, "-t -b 64");
  std::ifstream in(one, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  {
    std::ofstream out(dir_ / "long.mp3", std::ios::binary);
    for (int i = 0; i < 240; ++i) out << bytes;
  }
  media::Player piece;
  ASSERT_EQ(piece.buildGraph(one, ParserKind::Mp3Parser), media::kOk) << piece.lastErrorText();
  media::Player player;
  ASSERT_EQ(player.buildGraph(dir_ / "long.mp3", ParserKind::Mp3Parser), media::kOk)
      << player.lastErrorText();
  EXPECT_NEAR(player.durationMs(), 240.0 * piece.durationMs(), 1000);
  player.seekMs(7000 * 1000);
  EXPECT_EQ(player.positionMs(), 7000 * 1000);
}

}  // namespace

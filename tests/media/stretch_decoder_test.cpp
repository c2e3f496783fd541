// Decoding a stretch of an MP3 for the voice analysis: it lands on the
// same time line as the straight decode (what a player plays), covers
// exactly the stretch asked for, runs to the end of the file when asked,
// and reports a file it cannot read.
#include "media/stretch_decoder.h"

#include <gtest/gtest.h>

#include "audio/decode.h"
#include "core/voice_shape/voice_shape.h"
#include "media_fixtures.h"

namespace {

using mediatest::TempDir;

// The first 10 ms frame, from `from` on, whose pitch is nearer `hz` than
// the other tone's; -1 when none.
int firstFrameNear(const core::VoiceShape& shape, std::size_t from, double hz, double otherHz) {
  for (std::size_t i = from; i < shape.frames(); ++i) {
    const double f = shape.pitchHz[i];
    if (f > 0 && std::abs(f - hz) < std::abs(f - otherHz)) return int(i);
  }
  return -1;
}

TEST(StretchDecoder, AStretchLiesOnThePlayersTimeLine) {
  TempDir dir;
  const auto mp3 = mediatest::makeToneMp3(dir, "tones.mp3", {{1.0, 200}, {1.0, 300}, {1.0, 200}});
  audiotest::Pcm straight;
  std::string error;
  ASSERT_TRUE(audiotest::decodeStraight(mp3, straight, &error)) << error;
  // Where the 300 Hz tone begins as a player hears the file (the encoder's
  // delay included).
  const std::size_t change = mediatest::toneChange(straight.samples, mediatest::framesAt(500), 200,
                                                   300, {200, 300});
  ASSERT_NE(change, std::size_t(-1));
  const double changeMs = mediatest::msOf(change);

  struct Case {
    std::int32_t startMs, endMs;
    std::size_t samples;  // at 16 kHz
  } cases[] = {{500, 2500, 32000}, {700, 1700, 16000}, {0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.startMs) + ".." + std::to_string(c.endMs));
    media::DecodedStretch sound;
    ASSERT_EQ(media::decodeStretch(mp3, c.startMs, c.endMs, 16000, sound, &error), media::kOk) << error;
    EXPECT_EQ(sound.rateHz, 16000);
    if (c.endMs >= 0) {
      EXPECT_EQ(sound.samples.size(), c.samples);
    } else {
      EXPECT_NEAR(double(sound.samples.size()) / 16.0, 3000.0, 80.0) << "the whole file";
    }
    const core::VoiceShape shape = core::analyzeVoice(sound.samples.data(), sound.samples.size(), 16000);
    const int frame = firstFrameNear(shape, 0, 300, 200);
    ASSERT_GE(frame, 0);
    // The frame whose window first holds mostly the higher tone.
    EXPECT_NEAR(frame * 10.0 + 5.0, changeMs - c.startMs, 15.0);
  }
}

TEST(StretchDecoder, AFileItCannotReadIsAFailureWithItsReason) {
  TempDir dir;
  media::DecodedStretch sound;
  std::string error;
  EXPECT_NE(media::decodeStretch(dir / "missing.mp3", 0, 1000, 16000, sound, &error), media::kOk);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(sound.samples.empty());
  {
    std::FILE* f = std::fopen((dir / "junk.mp3").c_str(), "wb");
    for (int i = 0; i < 20000; ++i) std::fputc(i * 7 % 13, f);
    std::fclose(f);
  }
  EXPECT_NE(media::decodeStretch(dir / "junk.mp3", 0, -1, 16000, sound, &error), media::kOk);
  EXPECT_FALSE(error.empty());
}

}  // namespace

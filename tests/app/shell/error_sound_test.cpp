// The error sound is really heard: chord.wav played through the default
// output arrives at the sound server's monitor of that output.
#include <gtest/gtest.h>

#include <QProcess>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/error_sound.h"

namespace {

constexpr int kRate = 22050;

// Power of `freq` in `samples` (Goertzel), normalised by the length.
double tonePower(const std::vector<int16_t>& samples, double freq) {
  const double w = 2.0 * M_PI * freq / kRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (int16_t x : samples) {
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / samples.size();
}

TEST(ErrorSoundHeard, ChordReachesTheOutput) {
  QProcess probe;
  probe.start("pactl", {"info"});
  if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
    GTEST_SKIP() << "no sound server (scripts/sound-server.sh start)";

  QProcess recorder;
  recorder.start("parec", {"-d", "speaker.monitor", "--raw", "--format=s16le",
                           QString("--rate=%1").arg(kRate), "--channels=1", "--latency-msec=20"});
  ASSERT_TRUE(recorder.waitForStarted(10000));
  // Some silence first, so that the recording has begun before the sound.
  QByteArray captured;
  while (captured.size() < kRate / 2 * 2) {
    if (!recorder.waitForReadyRead(20000)) break;
    captured += recorder.readAllStandardOutput();
  }
  EXPECT_EQ(media::playSoundFileSync(TIVRANO_ASSETS_DIR "/beside/chord.wav", 60), 1);
  // The tail of the sound still on its way to the monitor.
  const qsizetype wanted = captured.size() + kRate * 2;
  while (captured.size() < wanted && recorder.waitForReadyRead(20000))
    captured += recorder.readAllStandardOutput();
  recorder.kill();
  recorder.waitForFinished(10000);

  std::vector<int16_t> samples(captured.size() / 2);
  std::memcpy(samples.data(), captured.constData(), samples.size() * 2);
  ASSERT_GT(samples.size(), static_cast<size_t>(kRate));
  // The chord's three notes stand far above a tone that is not in it.
  const double off = tonePower(samples, 1000.0) + 1.0;
  for (double note : {523.25, 659.25, 783.99})
    EXPECT_GT(tonePower(samples, note), 100.0 * off) << note << " Hz not heard";
}

}  // namespace

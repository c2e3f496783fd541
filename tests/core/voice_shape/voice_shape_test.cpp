// The voice analysis heard against sounds whose pitch and onset are known:
// a tone sweep, monotone espeak-ng speech at a low and a high pitch, and
// speech after a second of silence (with and without room noise).
#include "core/voice_shape/voice_shape.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using core::VoiceShape;

constexpr int kRate = 16000;

std::vector<float> sweep(double seconds, double fromHz, double toHz) {
  std::vector<float> x(std::size_t(seconds * kRate));
  double phase = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double hz = fromHz * std::pow(toHz / fromHz, double(i) / double(x.size()));
    phase += 2 * M_PI * hz / kRate;
    x[i] = float(0.5 * std::sin(phase));
  }
  return x;
}

double sweepHzAt(double seconds, double fromHz, double toHz, double t) {
  return fromHz * std::pow(toHz / fromHz, t / seconds);
}

// Monotone speech (pitch range 0) made with espeak-ng `options`, as mono
// float samples at kRate; empty when espeak-ng or sox is missing.
std::vector<float> espeak(const std::string& options, const std::string& words) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("voice_shape_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string wav = (dir / "speech.wav").string(), raw = (dir / "speech.raw").string();
  const std::string command = "espeak-ng " + options + " -m -w '" + wav +
                              "' '<speak><prosody range=\"0\">" + words +
                              "</prosody></speak>' && sox '" + wav + "' -r " +
                              std::to_string(kRate) + " -e float -b 32 -c 1 -t raw '" + raw + "'";
  std::vector<float> x;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(raw, std::ios::binary);
    in.seekg(0, std::ios::end);
    x.resize(std::size_t(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(x.data()), std::streamsize(x.size() * sizeof(float)));
  }
  std::filesystem::remove_all(dir);
  return x;
}

// The frequency of a steady voice measured independently of the tracker:
// the autocorrelation of the whole stretch (seconds of periods, so the
// peak is sharp), the first lag that reaches 90 % of the highest peak in
// 60..600 Hz, refined by a parabola.
double longWindowPitchHz(const std::vector<float>& x) {
  const std::size_t minLag = kRate / 600, maxLag = kRate / 60;
  std::vector<double> r(maxLag + 2);
  for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
    double s = 0;
    for (std::size_t i = 0; i + lag < x.size(); ++i) s += double(x[i]) * x[i + lag];
    r[lag] = s;
  }
  double top = 0;
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) top = std::max(top, r[lag]);
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    if (r[lag] >= 0.9 * top && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      const double curve = r[lag - 1] - 2 * r[lag] + r[lag + 1];
      const double shift = curve < 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / curve : 0.0;
      return kRate / (double(lag) + shift);
    }
  }
  return 0;
}

// Share of voiced frames whose pitch is within `tolerance` of `expected`.
template <typename Expected>
double shareWithin(const VoiceShape& shape, Expected expected, double tolerance,
                   std::size_t* voiced) {
  std::size_t n = 0, good = 0;
  for (std::size_t i = 0; i < shape.frames(); ++i) {
    if (shape.pitchHz[i] <= 0) continue;
    ++n;
    const double want = expected(i);
    if (std::abs(shape.pitchHz[i] - want) <= tolerance * want) ++good;
  }
  *voiced = n;
  return n ? double(good) / double(n) : 0.0;
}

TEST(VoicePitch, FollowsAToneSweepWithinThreePercent) {
  struct Case {
    double fromHz, toHz;
  } cases[] = {{80, 320}, {150, 600}, {500, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromHz) + " -> " + std::to_string(c.toHz));
    const std::vector<float> x = sweep(3.0, c.fromHz, c.toHz);
    const VoiceShape shape = core::analyzeVoice(x.data(), x.size(), kRate);
    ASSERT_EQ(shape.frames(), 300u);
    EXPECT_EQ(shape.durationMs, 3000);
    EXPECT_EQ(shape.speechStartMs, 0);
    // Away from the ends, where the window reaches past the sound.
    std::size_t voiced = 0, bad = 0;
    for (std::size_t i = 3; i + 3 < shape.frames(); ++i) {
      const double want = sweepHzAt(3.0, c.fromHz, c.toHz, (double(i) + 0.5) / 100.0);
      if (shape.pitchHz[i] <= 0) continue;
      ++voiced;
      if (std::abs(shape.pitchHz[i] - want) > 0.03 * want) {
        ++bad;
        ADD_FAILURE() << "frame " << i << ": " << shape.pitchHz[i] << " Hz, sweep at " << want;
      }
    }
    EXPECT_EQ(voiced, shape.frames() - 6) << "a tone is voiced everywhere";
    EXPECT_EQ(bad, 0u);
  }
}

TEST(VoicePitch, SilenceAndNoiseHaveNoPitchAndNoSpeech) {
  std::vector<float> silence(kRate * 2, 0.0f);
  std::vector<float> noise(kRate * 2);
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0.0f, 0.001f);  // about -60 dB
  for (float& v : noise) v = gauss(random);
  for (const auto* x : {&silence, &noise}) {
    const VoiceShape shape = core::analyzeVoice(x->data(), x->size(), kRate);
    EXPECT_EQ(shape.speechStartMs, -1);
    for (float hz : shape.pitchHz) EXPECT_EQ(hz, 0.0f);
  }
  EXPECT_EQ(core::analyzeVoice(nullptr, 0, kRate).frames(), 0u);
}

TEST(VoicePitch, FollowsMonotoneSpeechAtTwoPitchesWithinThreePercent) {
  struct Case {
    const char* options;
    double roughHz;  // what the voice is made at, to show the case apart
  } cases[] = {{"-p 60", 100}, {"-v en+f3 -p 99", 306}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::vector<float> x = espeak(c.options, "Hello, this is a test of the repeater.");
    if (x.empty()) GTEST_SKIP() << "espeak-ng or sox missing";
    const double truth = longWindowPitchHz(x);
    EXPECT_NEAR(truth, c.roughHz, 0.1 * c.roughHz);
    const VoiceShape shape = core::analyzeVoice(x.data(), x.size(), kRate);
    std::size_t voiced = 0;
    const double share = shareWithin(shape, [&](std::size_t) { return truth; }, 0.03, &voiced);
    EXPECT_GE(voiced, 80u) << "the vowels of a 2 s sentence are voiced";
    EXPECT_GE(share, 0.95) << voiced << " voiced frames against " << truth << " Hz";
  }
}

// Frame-exact onset in the clean speech: the first sample above 1 % of the peak.
std::size_t firstSoundSample(const std::vector<float>& x) {
  float peak = 0;
  for (float v : x) peak = std::max(peak, std::abs(v));
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i]) > 0.01f * peak) return i;
  }
  return x.size();
}

TEST(VoiceSpeechStart, SpeechAfterASecondOfSilenceStartsWithinThirtyMs) {
  const std::vector<float> speech = espeak("-p 60", "Open the window and read it slowly.");
  if (speech.empty()) GTEST_SKIP() << "espeak-ng or sox missing";
  struct Case {
    const char* name;
    float noise;  // standard deviation of the room noise under everything
  } cases[] = {{"digital silence", 0.0f}, {"room noise at -60 dB", 0.001f},
               {"room noise at -46 dB", 0.005f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> x(kRate, 0.0f);
    x.insert(x.end(), speech.begin(), speech.end());
    std::mt19937 random(11);
    std::normal_distribution<float> gauss(0.0f, std::max(c.noise, 1e-9f));
    for (float& v : x) v += c.noise > 0 ? gauss(random) : 0.0f;
    const double truthMs = 1000.0 + 1000.0 * double(firstSoundSample(speech)) / kRate;
    const VoiceShape shape = core::analyzeVoice(x.data(), x.size(), kRate);
    EXPECT_NEAR(shape.speechStartMs, truthMs, 30.0);
  }
}

TEST(VoiceSpeechStart, AClickBeforeTheSpeechIsNotItsStart) {
  std::vector<float> x(kRate, 0.0f);
  for (std::size_t i = 4000; i < 4000 + 160; ++i) x[i] = 0.5f;  // a 10 ms click at 250 ms
  const std::vector<float> tone = sweep(1.0, 200, 200);
  x.insert(x.end(), tone.begin(), tone.end());
  const VoiceShape shape = core::analyzeVoice(x.data(), x.size(), kRate);
  EXPECT_EQ(shape.speechStartMs, 1000);
}

TEST(VoiceLevel, FramesAreTenMsAndCarryTheRmsLevel) {
  // 1.005 s at 22050 Hz: 100 whole frames and a partial one.
  std::vector<float> x(22160);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = float(0.5 * std::sin(2 * M_PI * 441 * double(i) / 22050));
  const VoiceShape shape = core::analyzeVoice(x.data(), x.size(), 22050);
  ASSERT_EQ(shape.frames(), 101u);
  EXPECT_EQ(shape.durationMs, 1004);
  // A sine of amplitude 0.5 has an RMS of 0.354: -9.03 dB (a frame of
  // 220 or 221 samples holds no whole number of periods: a little off).
  for (std::size_t i = 0; i < 100; ++i) EXPECT_NEAR(shape.levelDb[i], -9.03, 0.2) << i;
  EXPECT_NEAR(shape.pitchHz[50], 441.0, 441.0 * 0.03);
}

}  // namespace

// Times the voice analysis on 10 s of speech at 16 kHz (espeak-ng sentences
// one after another, or a made-up voice when espeak-ng is missing), and,
// with the media layer, decoding that stretch from the middle of an MP3.
// The target is under 50 ms for the analysis of a 10 s sentence. The best
// of several passes counts, which keeps figures honest on a shared machine;
// the median is printed beside it.
//
// Usage: voice_bench [passes, default 15]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/voice_shape/voice_shape.h"
#ifdef VOICE_BENCH_MEDIA
#include "media/player.h"
#include "media/stretch_decoder.h"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 16000;
constexpr std::size_t kSamples = 10 * kRate;

std::vector<float> readFloats(const fs::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::vector<float> x(std::size_t(in.tellg()) / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(x.data()), std::streamsize(x.size() * sizeof(float)));
  return x;
}

// A voice-like sound: harmonics of a gliding pitch in syllables.
std::vector<float> madeUpVoice() {
  std::vector<float> x(kSamples);
  double phase = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / kRate;
    const double hz = 120 + 30 * std::sin(2 * M_PI * 0.5 * t);
    phase += 2 * M_PI * hz / kRate;
    const double on = std::fmod(t, 0.35) < 0.25 ? 1.0 : 0.0;
    x[i] = float(on * (0.3 * std::sin(phase) + 0.15 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase)));
  }
  return x;
}

struct Times {
  double best, median;
};

template <typename F>
Times measure(int passes, F f) {
  std::vector<double> ms;
  for (int i = 0; i < passes; ++i) {
    const auto t0 = Clock::now();
    f();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const fs::path dir = fs::temp_directory_path() / ("voice_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string text =
      "Hello, this is a test of the repeater. Read after me slowly and clearly. "
      "The weather is fine today, and we are going to the park.";
  const std::string made =
      "espeak-ng -s 140 -w '" + (dir / "s.wav").string() + "' '" + text + "' && sox '" +
      (dir / "s.wav").string() + "' '" + (dir / "pad.wav").string() + "' pad 5 5 && sox '" +
      (dir / "pad.wav").string() + "' -r 16000 -e float -b 32 -c 1 -t raw '" +
      (dir / "s.raw").string() + "' && lame --quiet -b 64 '" + (dir / "pad.wav").string() + "' '" +
      (dir / "s.mp3").string() + "' 2>/dev/null";
  std::vector<float> speech;
  if (std::system(made.c_str()) == 0) {
    const std::vector<float> all = readFloats(dir / "s.raw");
    // 10 s from the middle of the padded speech: speech with a lead of silence.
    if (all.size() >= 3 * kRate + kSamples) speech.assign(all.begin() + 3 * kRate, all.begin() + 3 * kRate + kSamples);
  }
  const bool real = !speech.empty();
  if (!real) speech = madeUpVoice();

  core::VoiceShape shape;
  const Times analysis = measure(passes, [&] { shape = core::analyzeVoice(speech.data(), speech.size(), kRate); });
  std::size_t voiced = 0;
  for (float hz : shape.pitchHz) voiced += hz > 0 ? 1 : 0;
  std::printf("analysis of 10 s at 16 kHz (%s): best %.1f ms, median %.1f ms (target < 50 ms); "
              "%zu frames, %zu voiced, speech from %d ms\n",
              real ? "espeak-ng speech" : "made-up voice", analysis.best, analysis.median,
              shape.frames(), voiced, shape.speechStartMs);
#ifdef VOICE_BENCH_MEDIA
  if (real && fs::exists(dir / "s.mp3")) {
    media::DecodedStretch sound;
    const Times decode = measure(passes, [&] { media::decodeStretch(dir / "s.mp3", 3000, 13000, kRate, sound); });
    std::printf("decoding [3000, 13000) of an MP3 to 16 kHz mono: best %.1f ms, median %.1f ms; "
                "%zu samples\n", decode.best, decode.median, sound.samples.size());
  }
#endif
  fs::remove_all(dir);
  return 0;
}

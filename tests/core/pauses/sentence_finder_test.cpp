#include "core/pauses/sentence_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 16000;

// A piece of a synthetic recording.
enum class Kind {
  Quiet,  // background only
  Voice,  // a syllable-modulated harmonic tone, like a voice reading
  Music,  // a steady chord that never pauses
  Click,  // a sharp blip
};
struct Piece {
  Kind kind;
  int ms;
  float gainDb = 0.0f;  // relative to the voice's usual level
};

struct Recording {
  std::vector<std::int16_t> samples;
  std::vector<int> voiceStartsMs;  // onset of every Voice piece after a Quiet one
  std::vector<int> voiceEndsMs;
};

// Builds the pieces in order over a background noise `noiseDb` below the
// voice (none when noiseDb is 0).
Recording makeRecording(const std::vector<Piece>& pieces, float noiseDb = 0.0f) {
  Recording r;
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  const float voiceAmp = 0.25f;
  const float noiseAmp = noiseDb > 0 ? voiceAmp * std::pow(10.0f, -noiseDb / 20.0f) / 1.4f : 0.0f;
  double t = 0;
  bool afterQuiet = true;
  for (const Piece& p : pieces) {
    const int n = p.ms * kRate / 1000;
    const float amp = voiceAmp * std::pow(10.0f, p.gainDb / 20.0f);
    if (p.kind == Kind::Voice) {
      const int at = static_cast<int>(r.samples.size() * 1000 / kRate);
      if (afterQuiet) r.voiceStartsMs.push_back(at);
      r.voiceEndsMs.push_back(at + p.ms);
    }
    // A pause shorter than a pause between sentences does not start one.
    afterQuiet = p.kind == Kind::Quiet && p.ms >= 250;
    for (int i = 0; i < n; ++i, t += 1.0 / kRate) {
      float x = 0;
      const double local = static_cast<double>(i) / kRate;
      switch (p.kind) {
        case Kind::Quiet: break;
        case Kind::Voice: {
          // Syllables at 4 Hz that never fall silent, pitch 140 Hz with harmonics.
          const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * local);
          const double tone = std::sin(2 * M_PI * 140 * t) + 0.6 * std::sin(2 * M_PI * 280 * t) +
                              0.4 * std::sin(2 * M_PI * 560 * t) + 0.2 * std::sin(2 * M_PI * 1120 * t);
          x = static_cast<float>(amp * envelope * tone / 1.6);
          break;
        }
        case Kind::Music:
          x = static_cast<float>(amp * (std::sin(2 * M_PI * 262 * t) + std::sin(2 * M_PI * 330 * t) +
                                        std::sin(2 * M_PI * 392 * t)) / 2.0);
          break;
        case Kind::Click: x = (i % 2 == 0 ? amp : -amp); break;
      }
      x += noiseAmp * gauss(random);
      r.samples.push_back(static_cast<std::int16_t>(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
    }
  }
  return r;
}

// Runs the detector over the recording in uneven blocks, as a decoder feeds it.
core::SentenceStarts detect(const Recording& r, const core::PauseSettings& s = {}) {
  core::PauseDetector detector(kRate, s);
  std::size_t at = 0;
  for (std::size_t block = 997; at < r.samples.size(); block = block * 3 % 4099 + 113) {
    const std::size_t n = std::min(block, r.samples.size() - at);
    detector.feed(r.samples.data() + at, n);
    at += n;
  }
  return detector.finish();
}

std::vector<Piece> sentences(int count, int sentenceMs, int pauseMs, float gainStepDb = 0) {
  std::vector<Piece> out{{Kind::Quiet, 500}};
  for (int i = 0; i < count; ++i) {
    out.push_back({Kind::Voice, sentenceMs, gainStepDb * static_cast<float>(i)});
    out.push_back({Kind::Quiet, pauseMs});
  }
  return out;
}

struct FoundCase {
  std::string name;
  std::vector<Piece> pieces;
  float noiseDb;
};

class SentencesFound : public ::testing::TestWithParam<FoundCase> {};

// Every sentence is found once, starting within 300 ms before its sound and
// never before the previous sentence's sound has ended.
TEST_P(SentencesFound, OneStartPerSentenceJustBeforeItsSound) {
  const Recording r = makeRecording(GetParam().pieces, GetParam().noiseDb);
  const core::SentenceStarts found = detect(r);
  ASSERT_EQ(found.outcome, core::SentenceOutcome::Found);
  ASSERT_EQ(found.startsMs.size(), r.voiceStartsMs.size());
  for (std::size_t k = 0; k < found.startsMs.size(); ++k) {
    SCOPED_TRACE("sentence " + std::to_string(k + 1));
    EXPECT_LE(found.startsMs[k], r.voiceStartsMs[k] + 30);
    EXPECT_GE(found.startsMs[k], r.voiceStartsMs[k] - 300);
    EXPECT_EQ(found.startsMs[k] % core::kLevelFrameMs, 0);
    if (k > 0) {
      // The end of the voice pieces just before this sentence's onset.
      int previousEnd = 0;
      for (int end : r.voiceEndsMs) {
        if (end <= r.voiceStartsMs[k]) previousEnd = end;
      }
      EXPECT_GE(found.startsMs[k], previousEnd - 30);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, SentencesFound,
    ::testing::Values(
        FoundCase{"clean", sentences(6, 2000, 700), 0},
        FoundCase{"shortest_pauses", sentences(6, 1500, 320), 0},
        FoundCase{"noise_20dB_below", sentences(6, 2000, 600), 20},
        FoundCase{"noise_30dB_below", sentences(6, 1800, 400), 30},
        // The reader grows 15 dB louder over the lesson: the floor and the
        // thresholds follow.
        FoundCase{"growing_louder", sentences(8, 2500, 600, 2.0f), 25},
        // A pause inside a sentence shorter than the minimum pause does not split it.
        FoundCase{"comma_pause_inside",
                  {{Kind::Quiet, 400}, {Kind::Voice, 900}, {Kind::Quiet, 140}, {Kind::Voice, 900},
                   {Kind::Quiet, 800}, {Kind::Voice, 1500}, {Kind::Quiet, 800}},
                  0},
        // Clicks alone in a pause are no sentence.
        FoundCase{"clicks_in_pauses",
                  {{Kind::Quiet, 400}, {Kind::Voice, 1500}, {Kind::Quiet, 500}, {Kind::Click, 20},
                   {Kind::Quiet, 600}, {Kind::Voice, 1500}, {Kind::Quiet, 300}, {Kind::Click, 30},
                   {Kind::Quiet, 700}, {Kind::Voice, 1500}, {Kind::Quiet, 500}},
                  0},
        // Sound from the very first sample: the first start is 0.
        FoundCase{"sound_from_the_start",
                  {{Kind::Voice, 1500}, {Kind::Quiet, 600}, {Kind::Voice, 1500}, {Kind::Quiet, 600}},
                  0}),
    [](const auto& info) { return info.param.name; });

struct NotFoundCase {
  std::string name;
  std::vector<Piece> pieces;
  float noiseDb;
  core::SentenceOutcome outcome;
};

class NothingToSplit : public ::testing::TestWithParam<NotFoundCase> {};

TEST_P(NothingToSplit, EndsWithTheReasonAndNoStarts) {
  const core::SentenceStarts found = detect(makeRecording(GetParam().pieces, GetParam().noiseDb));
  EXPECT_EQ(found.outcome, GetParam().outcome);
  EXPECT_TRUE(found.startsMs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, NothingToSplit,
    ::testing::Values(
        NotFoundCase{"digital_silence", {{Kind::Quiet, 10000}}, 0, core::SentenceOutcome::NoSound},
        NotFoundCase{"faint_hiss", {{Kind::Quiet, 10000, -50}}, 70, core::SentenceOutcome::NoSound},
        // An even noise as loud as speech has nothing rising above it.
        NotFoundCase{"constant_noise", {{Kind::Quiet, 30000}}, 1, core::SentenceOutcome::NoPauses},
        NotFoundCase{"music_without_pauses", {{Kind::Music, 60000}}, 30,
                     core::SentenceOutcome::NoPauses},
        NotFoundCase{"one_long_speech", {{Kind::Quiet, 500}, {Kind::Voice, 20000}, {Kind::Quiet, 500}},
                     0, core::SentenceOutcome::NoPauses},
        // Songs of a minute each with short breaks between them.
        NotFoundCase{"music_with_breaks",
                     {{Kind::Music, 60000}, {Kind::Quiet, 1500}, {Kind::Music, 60000},
                      {Kind::Quiet, 1500}, {Kind::Music, 60000}},
                     30, core::SentenceOutcome::NoPauses},
        NotFoundCase{"clicks_only",
                     {{Kind::Quiet, 2000}, {Kind::Click, 20}, {Kind::Quiet, 2000}, {Kind::Click, 20},
                      {Kind::Quiet, 2000}},
                     0, core::SentenceOutcome::NoSound},
        NotFoundCase{"nothing_at_all", {}, 0, core::SentenceOutcome::NoSound}),
    [](const auto& info) { return info.param.name; });

// The coarser choice joins sentences across short pauses, the finer one
// splits at them.
TEST(PauseFineness, CoarserJoinsAndFinerSplits) {
  const Recording r = makeRecording({{Kind::Quiet, 500}, {Kind::Voice, 1500}, {Kind::Quiet, 200},
                                     {Kind::Voice, 1500}, {Kind::Quiet, 350}, {Kind::Voice, 1500},
                                     {Kind::Quiet, 1000}, {Kind::Voice, 1500}, {Kind::Quiet, 500}});
  auto count = [&](core::PauseFineness f) {
    return detect(r, core::pauseSettingsFor(f)).startsMs.size();
  };
  EXPECT_EQ(count(core::PauseFineness::Fine), 4u);
  EXPECT_EQ(count(core::PauseFineness::Normal), 3u);
  EXPECT_EQ(count(core::PauseFineness::Coarse), 2u);
}

// Frames stay on the 10 ms grid at rates that do not divide into it, and a
// block boundary anywhere gives the same levels as one block.
TEST(LevelMeter, FramesKeepTimeAtAnyRateAndBlocking) {
  for (int rate : {8000, 11025, 22050, 44100}) {
    SCOPED_TRACE(rate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate) * 600);  // ten minutes
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
    }
    core::LevelMeter whole(rate);
    whole.feed(samples.data(), samples.size());
    whole.flush();
    EXPECT_EQ(whole.levels().size(), 60000u);
    core::LevelMeter pieces(rate);
    for (std::size_t at = 0; at < samples.size(); at += 1234) {
      pieces.feed(samples.data() + at, std::min<std::size_t>(1234, samples.size() - at));
    }
    pieces.flush();
    EXPECT_EQ(pieces.levels(), whole.levels());
    // The same sound on both channels of a stereo stream: the same levels.
    std::vector<std::int16_t> stereo;
    for (std::int16_t s : samples) stereo.insert(stereo.end(), {s, s});
    core::LevelMeter mixed(rate);
    mixed.feedInterleaved(stereo.data(), samples.size(), 2);
    mixed.flush();
    ASSERT_EQ(mixed.levels().size(), whole.levels().size());
    for (std::size_t i = 0; i < whole.levels().size(); ++i) {
      ASSERT_NEAR(mixed.levels()[i], whole.levels()[i], 0.01) << i;
    }
  }
}

TEST(LevelMeter, LevelsInDecibelsBelowFullScale) {
  core::LevelMeter meter(8000);
  std::vector<float> loud(800), faint(800), none(800, 0.0f);
  for (std::size_t i = 0; i < loud.size(); ++i) {
    loud[i] = static_cast<float>(std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 8000));
    faint[i] = loud[i] * 0.01f;
  }
  meter.feed(loud.data(), loud.size());
  meter.feed(faint.data(), faint.size());
  meter.feed(none.data(), none.size());
  ASSERT_EQ(meter.levels().size(), 30u);
  EXPECT_NEAR(meter.levels()[5], -3.0f, 0.5f);    // full-scale sine
  EXPECT_NEAR(meter.levels()[15], -43.0f, 0.5f);  // 40 dB lower
  EXPECT_EQ(meter.levels()[25], core::kSilenceDb);
}

}  // namespace

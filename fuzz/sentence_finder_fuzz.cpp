// Fuzzes finding sentences from pauses and turning them into subtitle lines.
// The first byte picks the fineness, the sample rate and what the rest is:
//   0  one level per byte (-100..0 dB), straight into findSentences;
//   1  a recording described as runs of (loudness, length) byte pairs, fed
//      as 16-bit samples through the level meter in blocks of odd sizes;
//   2  raw 32-bit float samples (NaN and infinities included);
//   3  a transcript file, given lines for evenly spaced starts.
// Found starts must be at least two, strictly ascending, on the level frame
// grid and inside the recording; other outcomes carry none. Lines made from
// a transcript keep its order and counts, and when no text holds a '[' the
// subtitle file written from them reads back as the same lines.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/pauses/lesson_lrc.h"
#include "core/pauses/sentence_finder.h"
#include "core/subtitle/lrc_reader.h"
#include "core/subtitle/lrc_writer.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "sentences: %s\n", what);
  std::abort();
}

void checkStarts(const core::SentenceStarts& found, std::size_t levelFrames) {
  if (found.outcome != core::SentenceOutcome::Found) {
    if (!found.startsMs.empty()) fail("starts without a found outcome");
    return;
  }
  if (found.startsMs.size() < 2) fail("fewer than two starts found");
  const std::int64_t end = std::int64_t(levelFrames) * core::kLevelFrameMs;
  for (std::size_t k = 0; k < found.startsMs.size(); ++k) {
    const std::int32_t t = found.startsMs[k];
    if (t < 0 || t >= end) fail("a start outside the recording");
    if (t % core::kLevelFrameMs != 0) fail("a start off the frame grid");
    if (k > 0 && t <= found.startsMs[k - 1]) fail("starts not strictly ascending");
  }
}

// Most of a described recording that is fed: enough for a few level frames
// of every kind, across block ends, at every rate; the long recordings that
// the pause finder needs come as levels (kind 0), which cost far less.
constexpr std::int64_t kMaxRunMs = 500;

// Samples of run i of the (loudness, length) pairs: 5 ms per unit of length,
// none once the recording is kMaxRunMs long.
std::size_t runSamples(std::string_view runs, std::size_t i, int rate, std::int64_t& total) {
  const std::int64_t want = std::int64_t(static_cast<unsigned char>(runs[i + 1])) * rate / 200;
  const std::int64_t count = std::min(want, kMaxRunMs * rate / 1000 - total);
  total += count;
  return std::size_t(count);
}

// A recording from (loudness, length) pairs: a buzz of 16-bit samples at the
// given loudness, or silence at 0.
void feedRuns(core::PauseDetector& detector, int rate, std::string_view runs) {
  std::vector<std::int16_t> block;
  std::uint32_t noise = 12345;
  std::int64_t total = 0;
  for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
    const int loud = static_cast<unsigned char>(runs[i]);
    const std::size_t count = runSamples(runs, i, rate, total);
    block.resize(count);
    for (std::int16_t& s : block) {
      noise = noise * 1664525u + 1013904223u;
      s = static_cast<std::int16_t>((static_cast<std::int32_t>(noise >> 16) - 32768) * loud / 256);
    }
    // Blocks of odd sizes, so frames run on across them.
    const std::size_t piece = std::max<std::size_t>(1, std::size_t(loud) * 7 + 1);
    for (std::size_t at = 0; at < block.size(); at += piece) {
      detector.feed(block.data() + at, std::min(piece, block.size() - at));
    }
  }
}

void transcriptLines(std::string_view bytes, std::size_t startCount) {
  const std::vector<std::u16string> transcript = core::transcriptSentences(bytes);
  std::vector<std::int32_t> starts;
  for (std::size_t k = 0; k < startCount; ++k) starts.push_back(std::int32_t(k) * 1500);
  const core::LessonLines made = core::lessonLines(starts, transcript);
  if (made.lines.size() != starts.size()) fail("not one line per start");
  bool bracket = false;
  for (std::size_t k = 0; k < made.lines.size(); ++k) {
    const std::u16string& text = made.lines[k].text;
    if (made.lines[k].startMs != starts[k]) fail("a line away from its start");
    if (text.size() > core::kMaxLineTextUnits || text.empty()) fail("a line text empty or too long");
    if (text.find(u'\0') != std::u16string::npos) fail("a NUL in a line text");
    if (text.find(u'[') != std::u16string::npos) bracket = true;
  }
  const std::size_t t = transcript.size(), s = starts.size();
  if (made.numberedForMissing != (t > 0 && t < s ? int(s - t) : 0)) fail("numbered lines miscounted");
  if (made.extraTranscriptLines != (s > 0 && t > s ? int(t - s) : 0)) fail("extra lines miscounted");
  if (bracket || made.lines.empty()) return;

  core::SubtitleTable table;
  table.lines = made.lines;
  core::SubtitleTable back;
  if (core::readLrcBytes(back, core::lrcFileBytes(table)) != core::kLoadOk) fail("the lines do not read back");
  if (back.lines != made.lines) fail("the lines read back changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const int kRates[] = {8000, 16000, 22050, 44100, 48000, 1000};
  const core::PauseSettings settings = core::pauseSettingsFor(static_cast<core::PauseFineness>(data[0] % 3));
  const int rate = kRates[(data[0] / 3) % 6];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch ((data[0] / 18) % 4) {
    case 0: {
      std::vector<float> levels;
      for (unsigned char b : rest) levels.push_back(-100.0f + float(b) * (100.0f / 255.0f));
      checkStarts(core::findSentences(levels, settings), levels.size());
      break;
    }
    case 1: {
      core::PauseDetector detector(rate, settings);
      feedRuns(detector, rate, rest);
      const core::SentenceStarts found = detector.finish();
      // Every level frame holds rate / 100 samples, the last one maybe fewer.
      std::int64_t samples = 0;
      for (std::size_t i = 0; i + 1 < rest.size(); i += 2) runSamples(rest, i, rate, samples);
      checkStarts(found, std::size_t((samples + rate / 100 - 1) / (rate / 100)));
      break;
    }
    case 2: {
      std::vector<float> samples(rest.size() / sizeof(float));
      if (!samples.empty()) std::memcpy(samples.data(), rest.data(), samples.size() * sizeof(float));
      core::PauseDetector detector(rate, settings);
      detector.feed(samples.data(), samples.size() / 2);
      detector.feed(samples.data() + samples.size() / 2, samples.size() - samples.size() / 2);
      checkStarts(detector.finish(), samples.size() / std::size_t(rate / 100) + 1);
      break;
    }
    default:
      transcriptLines(rest, data[0] % 7);
      break;
  }
  return 0;
}

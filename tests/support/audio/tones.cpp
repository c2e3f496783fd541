/*
 * Makes tone lessons and reads back which tones a recording holds. encodeTones renders the spans
 * into one buffer and pipes it to lame. toneRuns labels fixed windows of the left channel as
 * silence, faint or the index of the strongest frequency by Goertzel power. It then moves silence
 * edges to the exact sample, gives faint runs and slivers a neighbour's tone, and merges.
 * joinDropouts bridges short silences in toneRuns' output, and toneFrequency measures the pitch
 * within a run from zero crossings.
 */
#include "tones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace audiotest {

namespace {

// The +-2 tolerance matches toneRuns' rule that a window is sound only when its peak exceeds 2.
bool silentSample(std::int16_t s) { return std::abs(int(s)) <= 2; }

// Peaks below this (an eighth of the tones' amplitude) are too faint to
// tell the tone by.
constexpr int kFaintPeak = 2048;

// Goertzel recurrence: the power of one frequency over `count` left samples, with no need for hz
// to fall on a DFT bin. Power grows with count, so only windows of equal length are compared.
double goertzelPower(PcmView pcm, std::size_t from, std::size_t count, double hz) {
  const double w = 2.0 * M_PI * hz / kRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double s0 = pcm.left(from + i) + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

}  // namespace

bool encodeTones(const std::filesystem::path& mp3, std::int64_t durationMs,
                 const std::vector<ToneSpan>& spans, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(mp3.parent_path(), ec);
  const std::string cmd =
      "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m j -b 128 - '" +
      mp3.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(cmd.c_str(), "w");
  if (!pipe) {
    if (error) *error = "cannot start lame";
    return false;
  }
  const std::int64_t total = framesOfMs(durationMs);
  // The whole lesson is buffered at once; frames no span covers stay zero, i.e. silent.
  std::vector<std::int16_t> samples(std::size_t(total) * 2, 0);
  double phase = 0;
  for (std::int64_t i = 0; i < total; ++i) {
    const double ms = msOfFrames(double(i));
    for (const ToneSpan& span : spans) {
      // Where spans overlap, the first listed one wins through the break.
      if (ms < double(span.startMs) || ms >= double(span.endMs)) continue;
      // 16383 is half of full scale on both channels.
      const auto v = std::int16_t(std::lround(16383.0 * std::sin(phase)));
      samples[2 * std::size_t(i)] = samples[2 * std::size_t(i) + 1] = v;
      // Phase advances only in sounding frames, so a tone is continuous across adjacent spans and
      // picks up where it left off after silence; fmod keeps the sine's argument small.
      phase = std::fmod(phase + 2.0 * M_PI * span.hz / kRate, 2.0 * M_PI);
      break;
    }
  }
  const bool written = std::fwrite(samples.data(), 4, std::size_t(total), pipe) == std::size_t(total);
  const int status = ::pclose(pipe);
  if (!written || status != 0) {
    if (error) *error = "lame failed (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

std::vector<ToneRun> toneRuns(PcmView pcm, const std::vector<double>& hz, std::size_t windowFrames) {
  constexpr int kFaint = -2;  // sound too faint to tell its tone (a fade, an edge)
  std::vector<ToneRun> runs;
  // Trailing frames short of one full window are left unclassified.
  for (std::size_t at = 0; at + windowFrames <= pcm.frames; at += windowFrames) {
    int peak = 0;
    for (std::size_t i = at; i < at + windowFrames; ++i) peak = std::max(peak, std::abs(int(pcm.left(i))));
    int tone = -1;
    if (peak > 2 && peak < kFaintPeak) {
      tone = kFaint;
    } else if (peak > 2) {
      double best = -1;
      for (std::size_t k = 0; k < hz.size(); ++k) {
        // Ties keep the lower index; with hz empty, even a loud window keeps tone -1 and counts as
        // silence.
        const double p = goertzelPower(pcm, at, windowFrames, hz[k]);
        if (p > best) {
          best = p;
          tone = int(k);
        }
      }
    }
    if (!runs.empty() && runs.back().tone == tone) {
      runs.back().end = at + windowFrames;
    } else {
      runs.push_back({at, at + windowFrames, tone});
    }
  }
  // Sample-exact edges between sound and silence.
  for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
    ToneRun& a = runs[k];
    ToneRun& b = runs[k + 1];
    // Entering sound, the edge moves forward past quiet samples of b; leaving it, backward past
    // quiet samples of a. E.g. window 220, b.start 440, first sample above 2 at 447: both edges
    // become 447, and b may end up empty.
    if (a.tone == -1 && b.tone != -1) {
      std::size_t edge = b.start;
      while (edge < b.end && silentSample(pcm.left(edge))) ++edge;
      a.end = b.start = edge;
    } else if (a.tone != -1 && b.tone == -1) {
      std::size_t edge = b.start;
      while (edge > a.start && silentSample(pcm.left(edge - 1))) --edge;
      a.end = b.start = edge;
    }
  }
  // Faint sound, and slivers of at most one window (a window across a change
  // of sound, where the stretcher blends), take the tone of the sound they
  // adjoin: the one before, else the one after. Then equal neighbours join.
  std::vector<ToneRun> kept;
  for (const ToneRun& r : runs) {
    // Drops runs that the edge moves left empty.
    if (r.end > r.start) kept.push_back(r);
  }
  auto unsure = [&](const ToneRun& r) {
    return r.tone == kFaint || (r.tone >= 0 && r.end - r.start <= windowFrames);
  };
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (!unsure(kept[k])) continue;
    // A predecessor already relabelled counts, so a chain of unsure runs takes one tone. Otherwise
    // it looks ahead past unsure runs; if no real tone follows, faint becomes silence and a sliver
    // keeps its own tone.
    if (k > 0 && kept[k - 1].tone >= 0) {
      kept[k].tone = kept[k - 1].tone;
    } else {
      std::size_t n = k + 1;
      while (n < kept.size() && unsure(kept[n])) ++n;
      if (n < kept.size() && kept[n].tone >= 0) kept[k].tone = kept[n].tone;
      else if (kept[k].tone == kFaint) kept[k].tone = -1;
    }
  }
  std::vector<ToneRun> joined;
  for (const ToneRun& r : kept) {
    if (!joined.empty() && joined.back().tone == r.tone) {
      joined.back().end = r.end;
    } else {
      joined.push_back(r);
    }
  }
  return joined;
}

std::vector<ToneRun> joinDropouts(const std::vector<ToneRun>& runs, std::size_t maxFrames,
                                  int* dropouts) {
  std::vector<ToneRun> out;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const ToneRun& r = runs[k];
    // Example with maxFrames 100: tone 0 over [0, 1000), silence over [1000, 1050) and tone 0 over
    // [1050, 3000) become one run [0, 3000) and add 1 to *dropouts; ++k skips the folded run.
    const bool dropout = r.tone == -1 && r.end - r.start < maxFrames && !out.empty() &&
                         k + 1 < runs.size() && runs[k + 1].tone == out.back().tone &&
                         out.back().tone >= 0;
    if (dropout) {
      if (dropouts) ++*dropouts;
      out.back().end = runs[k + 1].end;
      ++k;
      continue;
    }
    out.push_back(r);
  }
  return out;
}

double toneFrequency(PcmView pcm, std::size_t from, std::size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  // The range is clipped to pcm.frames.
  for (std::size_t i = from + 1; i < to && i < pcm.frames; ++i) {
    const double a = pcm.left(i - 1), b = pcm.left(i);
    if (a < 0 && b >= 0) {
      // Linear interpolation: a = -100 and b = 300 place the crossing a quarter of the way past
      // frame i - 1.
      const double at = double(i - 1) + (-a) / (b - a);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // crossings - 1 full periods span last - first frames; e.g. 11 crossings over 1000 frames give
  // 10 * 44100 / 1000 = 441 Hz.
  return (crossings - 1) * double(kRate) / (last - first);
}

}  // namespace audiotest

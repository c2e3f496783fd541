/*
 * Lines a recording up with a reference decode, frame by frame. trace walks the recording: it
 * takes runs of all-zero frames as silence, places each 2048-frame probe in the reference with
 * locate (FFT cross-correlation), confirms the spot exactly with framesMatch, and extends it into
 * a Match piece; anything unplaced becomes junk. pushMerged keeps the piece list free of
 * neighbouring pieces of one kind. matches, silentFrames and measureWrap only read that list or
 * the raw frames afterwards.
 */
#include "align.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

namespace audiotest {
namespace {

using Complex = std::complex<double>;

// In-place radix-2 FFT; `a.size()` must be a power of two, which locate ensures. The inverse uses
// the opposite twiddle sign and divides by n, so a forward then inverse pass gives back the input.
void fft(std::vector<Complex>& a, bool inverse) {
  const std::size_t n = a.size();
  // Bit-reversal permutation: j tracks the reversed index of i, and each pair is swapped once
  // (only when i < j).
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2 * M_PI / double(len) * (inverse ? 1 : -1);
    const Complex step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      Complex w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
  if (inverse)
    for (auto& x : a) x /= double(n);
}

// Left plus right, in double so that two full-scale samples cannot overflow.
double mono(PcmView v, std::size_t i) { return double(v.left(i)) + double(v.right(i)); }

bool silent(PcmView v, std::size_t i) { return v.left(i) == 0 && v.right(i) == 0; }

void pushMerged(std::vector<Piece>& out, const Piece& p) {
  if (p.capEnd <= p.capStart) return;
  // A Match joins the previous Match only when it also continues it in the reference. The merged
  // piece keeps the earlier refStart, and refEnd then stays correct.
  if (!out.empty() && out.back().kind == p.kind && out.back().capEnd == p.capStart &&
      (p.kind != Piece::Match || out.back().refEnd() == p.refStart)) {
    out.back().capEnd = p.capEnd;
    return;
  }
  out.push_back(p);
}

}  // namespace

std::optional<Location> locate(PcmView ref, std::size_t from, std::size_t to, PcmView probe) {
  to = std::min(to, ref.frames);
  if (probe.frames == 0 || to <= from || to - from < probe.frames) return std::nullopt;
  const std::size_t width = to - from;
  std::size_t n = 1;
  while (n < width + probe.frames) n <<= 1;
  std::vector<Complex> a(n), b(n);
  for (std::size_t i = 0; i < width; ++i) a[i] = mono(ref, from + i);
  double probeEnergy = 0;
  for (std::size_t i = 0; i < probe.frames; ++i) {
    b[i] = mono(probe, i);
    probeEnergy += b[i].real() * b[i].real();
  }
  if (probeEnergy == 0) return std::nullopt;
  fft(a, false);
  fft(b, false);
  // Multiplying by the conjugate turns convolution into correlation: after the inverse, a[j] is
  // the sum of ref[from+j+i]·probe[i].
  for (std::size_t i = 0; i < n; ++i) a[i] *= std::conj(b[i]);
  fft(a, true);
  // Sliding energy of the reference under the probe, for the normalisation.
  std::vector<double> prefix(width + 1, 0);
  for (std::size_t i = 0; i < width; ++i) {
    const double m = mono(ref, from + i);
    prefix[i + 1] = prefix[i] + m * m;
  }
  Location best;
  bool found = false;
  for (std::size_t j = 0; j + probe.frames <= width; ++j) {
    const double energy = prefix[j + probe.frames] - prefix[j];
    if (energy <= 0) continue;
    // Cosine similarity between the probe and the reference window, in [-1, 1]. Offsets where the
    // reference is all zero are skipped above rather than divided by zero.
    const double score = a[j].real() / std::sqrt(energy * probeEnergy);
    // Strict greater-than keeps the earliest offset on a tie.
    if (!found || score > best.score) {
      best = Location{from + j, score};
      found = true;
    }
  }
  if (!found) return std::nullopt;
  return best;
}

bool framesMatch(PcmView cap, std::size_t capFrame, PcmView ref, std::size_t refFrame, int tol) {
  return std::abs(int(cap.left(capFrame)) - int(ref.left(refFrame))) <= tol &&
         std::abs(int(cap.right(capFrame)) - int(ref.right(refFrame))) <= tol;
}

std::vector<Piece> trace(PcmView cap, PcmView ref, const TraceOptions& o, std::size_t from,
                         std::size_t to) {
  std::vector<Piece> out;
  to = std::min(to, cap.frames);
  const std::size_t searchTo = std::min(o.searchTo, ref.frames);
  constexpr std::size_t kConfirm = 8;  // frames in a row that confirm a match start
  std::size_t i = from;
  while (i < to) {
    // Silence.
    std::size_t s = i;
    while (s < to && silent(cap, s)) ++s;
    // A zero run shorter than silentRun is not silence unless it reaches `to`; it then falls
    // through and becomes part of the probe.
    if (s - i >= o.silentRun || s == to) {
      pushMerged(out, Piece{Piece::Silence, i, s, 0});
      i = s;
      continue;
    }
    // Fewer than probeFrames left cannot be located, so the tail is junk.
    if (to - i < o.probeFrames) {
      pushMerged(out, Piece{Piece::Junk, i, to, 0});
      break;
    }
    const auto where = locate(ref, o.searchFrom, searchTo, cap.slice(i, o.probeFrames));
    std::optional<std::size_t> start;
    if (where && where->score >= o.minScore) {
      // The probe may begin with junk; find where the match really starts.
      for (std::size_t k = 0; k + kConfirm <= o.probeFrames && !start; ++k) {
        // Stops confirming where kConfirm frames would run past the reference end.
        if (where->refFrame + k + kConfirm > ref.frames) break;
        bool all = true;
        for (std::size_t m = 0; m < kConfirm && all; ++m)
          all = framesMatch(cap, i + k + m, ref, where->refFrame + k + m, o.toleranceLsb);
        if (all) start = k;
      }
    }
    if (!start) {
      // With the default 2048-frame probe, junk advances 256 frames at a time before the next try.
      const std::size_t step = std::max<std::size_t>(o.probeFrames / 8, 1);
      pushMerged(out, Piece{Piece::Junk, i, std::min(to, i + step), 0});
      i += step;
      continue;
    }
    if (*start > 0) pushMerged(out, Piece{Piece::Junk, i, i + *start, 0});
    // The match then grows frame by frame until the first frame outside tolerance. Because
    // kConfirm frames were confirmed, i always advances by at least 8.
    std::size_t c = i + *start, r = where->refFrame + *start;
    const std::size_t refFirst = r;
    while (c < to && r < ref.frames && framesMatch(cap, c, ref, r, o.toleranceLsb)) ++c, ++r;
    pushMerged(out, Piece{Piece::Match, i + *start, c, refFirst});
    i = c;
  }
  return out;
}

std::vector<Piece> matches(const std::vector<Piece>& pieces, std::size_t minFrames) {
  std::vector<Piece> out;
  for (const auto& p : pieces)
    if (p.kind == Piece::Match && p.length() >= minFrames) out.push_back(p);
  return out;
}

std::size_t silentFrames(PcmView cap, std::size_t from, std::size_t to, std::size_t silentRun) {
  std::size_t total = 0, run = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (silent(cap, i)) {
      ++run;
    } else {
      // Only runs of at least silentRun count, the trailing run included. With silentRun 8, runs
      // of 5 and 10 give 10.
      if (run >= silentRun) total += run;
      run = 0;
    }
  }
  if (run >= silentRun) total += run;
  return total;
}

WrapFigures measureWrap(PcmView cap, PcmView ref, const std::vector<Piece>& pieces,
                        const Piece& before, const Piece& after, std::size_t regionStart,
                        std::size_t regionEnd, int toleranceLsb, std::size_t window) {
  WrapFigures f;
  f.overrunFrames = std::int64_t(before.refEnd()) - std::int64_t(regionEnd);
  // Whatever lies between the two matches is silence or junk; tiny pieces of
  // match inside it (a few frames by chance) count as junk.
  for (const auto& p : pieces) {
    // Only pieces lying wholly between the two matches count. A Match piece there, found by
    // chance, adds to junkFrames.
    if (p.capStart < before.capEnd || p.capEnd > after.capStart) continue;
    if (p.kind == Piece::Silence) f.gapFrames += p.length();
    else f.junkFrames += p.length();
  }
  // The restart is the first sound after the wrap.
  std::size_t restart = before.capEnd;
  while (restart < after.capStart && silent(cap, restart)) ++restart;
  // Projects after's reference position back to the restart, treating the frames between as
  // continuing it. With after.refStart = regionStart + 100 and 100 frames between restart and
  // after.capStart, the landing is 0.
  f.landingFrames = std::int64_t(after.refStart) - std::int64_t(after.capStart - restart) -
                    std::int64_t(regionStart);
  for (std::size_t k = 0; k < window && restart + k < cap.frames && regionStart + k < ref.frames; ++k)
    if (!framesMatch(cap, restart + k, ref, regionStart + k, toleranceLsb)) ++f.differingFrames;
  return f;
}

}  // namespace audiotest

#include "core/voice_shape/pitch_track.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/voice_shape/voice_shape.h"

namespace core {

namespace {

// The search works near 8 kHz: enough for voices up to kMaxPitchHz with
// sub-sample refinement, and a quarter of the work of 16 kHz.
constexpr int kWorkRateHz = 8000;
constexpr double kWindowSeconds = 0.025;
// A dip of the normalised difference under this is taken as the period
// (the first one: later dips are its multiples).
constexpr float kDipThreshold = 0.2f;
// A frame whose best dip stays above this is unvoiced.
constexpr float kVoicedLimit = 0.35f;
// Voiced runs shorter than this many frames are dropped as strays.
constexpr std::size_t kMinVoicedRun = 3;
// Neighbourhood (frames each side) whose median judges octave jumps.
constexpr std::size_t kOctaveSpan = 15;

// Low-pass filters and keeps every `factor`-th sample (a windowed sinc
// cutting at 90 % of the new Nyquist frequency).
std::vector<float> decimate(const float* x, std::size_t n, int factor) {
  if (factor <= 1) return std::vector<float>(x, x + n);
  const int half = 8 * factor;
  std::vector<float> h(std::size_t(2 * half + 1));
  const double cut = 0.45 / factor;  // cycles per input sample
  double sum = 0;
  for (int k = -half; k <= half; ++k) {
    const double sinc = k == 0 ? 2 * cut : std::sin(2 * M_PI * cut * k) / (M_PI * k);
    const double window = 0.5 + 0.5 * std::cos(M_PI * k / (half + 1));
    h[std::size_t(k + half)] = float(sinc * window);
    sum += sinc * window;
  }
  for (float& v : h) v = float(v / sum);
  std::vector<float> y(n / std::size_t(factor));
  for (std::size_t i = 0; i < y.size(); ++i) {
    const std::int64_t centre = std::int64_t(i) * factor;
    float acc = 0;
    for (int k = -half; k <= half; ++k) {
      const std::int64_t j = centre + k;
      if (j >= 0 && j < std::int64_t(n)) acc += h[std::size_t(k + half)] * x[j];
    }
    y[i] = acc;
  }
  return y;
}

// Sum of squared differences between a[0..w) and a[tau..tau+w).
float difference(const float* a, std::size_t w, std::size_t tau) {
  const float* b = a + tau;
  float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t j = 0;
  for (; j + 4 <= w; j += 4) {
    const float d0 = a[j] - b[j], d1 = a[j + 1] - b[j + 1];
    const float d2 = a[j + 2] - b[j + 2], d3 = a[j + 3] - b[j + 3];
    s0 += d0 * d0;
    s1 += d1 * d1;
    s2 += d2 * d2;
    s3 += d3 * d3;
  }
  for (; j < w; ++j) s0 += (a[j] - b[j]) * (a[j] - b[j]);
  return (s0 + s1) + (s2 + s3);
}

class Yin {
 public:
  explicit Yin(double rateHz)
      : rate_(rateHz),
        window_(std::size_t(std::ceil(kWindowSeconds * rateHz))),
        tauMin_(std::max<std::size_t>(2, std::size_t(rateHz / kMaxPitchHz))),
        tauMax_(std::size_t(rateHz / kMinPitchHz)),
        cmnd_(tauMax_ + 2) {}

  std::size_t span() const { return window_ + tauMax_ + 1; }

  // Pitch in Hz of the span starting at `a`, 0 when unvoiced.
  float estimate(const float* a) {
    cmnd_[0] = 1;
    double running = 0;
    for (std::size_t tau = 1; tau <= tauMax_ + 1; ++tau) {
      const float d = difference(a, window_, tau);
      running += d;
      cmnd_[tau] = running > 0 ? float(d * double(tau) / running) : 1.0f;
    }
    std::size_t best = 0;
    for (std::size_t tau = tauMin_; tau <= tauMax_; ++tau) {
      if (cmnd_[tau] < kDipThreshold) {
        while (tau < tauMax_ && cmnd_[tau + 1] < cmnd_[tau]) ++tau;
        best = tau;
        break;
      }
    }
    if (best == 0) {
      best = tauMin_;
      for (std::size_t tau = tauMin_; tau <= tauMax_; ++tau) {
        if (cmnd_[tau] < cmnd_[best]) best = tau;
      }
    }
    if (cmnd_[best] >= kVoicedLimit) return 0;
    // A minimum at the edge of the range is the range's end, not a period.
    if (best == tauMin_ || best == tauMax_) return 0;
    const double l = cmnd_[best - 1], m = cmnd_[best], r = cmnd_[best + 1];
    const double curve = l - 2 * m + r;
    const double shift = curve > 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0.0;
    return float(rate_ / (double(best) + shift));
  }

 private:
  double rate_;
  std::size_t window_, tauMin_, tauMax_;
  std::vector<float> cmnd_;
};

float medianOf(std::vector<float>& v) {
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Halves or doubles values that sit an octave off the median of their
// voiced neighbourhood: the period search sometimes locks on to twice or
// half the period for a frame or two.
void fixOctaveJumps(std::vector<float>& f0) {
  const std::vector<float> original = f0;
  std::vector<float> near;
  for (std::size_t i = 0; i < f0.size(); ++i) {
    if (original[i] <= 0) continue;
    near.clear();
    const std::size_t from = i > kOctaveSpan ? i - kOctaveSpan : 0;
    const std::size_t to = std::min(f0.size(), i + kOctaveSpan + 1);
    for (std::size_t j = from; j < to; ++j) {
      if (original[j] > 0) near.push_back(original[j]);
    }
    if (near.size() < 5) continue;
    const float ratio = original[i] / medianOf(near);
    if (ratio > 1.7f && ratio < 2.3f) f0[i] = original[i] / 2;
    if (ratio > 0.43f && ratio < 0.59f) f0[i] = original[i] * 2;
  }
}

// Drops voiced runs shorter than kMinVoicedRun and takes the median of
// three inside longer runs.
void cleanRuns(std::vector<float>& f0) {
  std::size_t i = 0;
  while (i < f0.size()) {
    if (f0[i] <= 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < f0.size() && f0[end] > 0) ++end;
    if (end - i < kMinVoicedRun) {
      std::fill(f0.begin() + std::ptrdiff_t(i), f0.begin() + std::ptrdiff_t(end), 0.0f);
    } else {
      const std::vector<float> run(f0.begin() + std::ptrdiff_t(i), f0.begin() + std::ptrdiff_t(end));
      for (std::size_t k = 1; k + 1 < run.size(); ++k) {
        f0[i + k] = std::max(std::min(run[k - 1], run[k]), std::min(std::max(run[k - 1], run[k]), run[k + 1]));
      }
    }
    i = end;
  }
}

}  // namespace

std::vector<float> trackPitch(const float* samples, std::size_t count, int rateHz,
                              const std::vector<bool>& gate) {
  std::vector<float> f0(gate.size(), 0.0f);
  if (rateHz <= 0) return f0;
  const int factor = std::max(1, rateHz / kWorkRateHz);
  const std::vector<float> x = decimate(samples, count, factor);
  const double workRate = double(rateHz) / factor;
  Yin yin(workRate);
  if (x.size() < yin.span()) return f0;
  const std::size_t lastStart = x.size() - yin.span();
  for (std::size_t i = 0; i < gate.size(); ++i) {
    if (!gate[i]) continue;
    const double centre = (double(i) + 0.5) * workRate / 100.0;
    const double start = std::clamp(centre - double(yin.span()) / 2, 0.0, double(lastStart));
    f0[i] = yin.estimate(x.data() + std::size_t(start));
  }
  fixOctaveJumps(f0);
  cleanRuns(f0);
  return f0;
}

}  // namespace core

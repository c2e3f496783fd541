#pragma once
// Fundamental frequency of 10 ms frames by the YIN method (cumulative mean
// normalised difference with an absolute threshold and parabolic
// refinement), followed by guards against octave errors and stray frames.

#include <cstddef>
#include <vector>

namespace core {

// `samples` at `rateHz`; frame i is centred at (i + 0.5) * 10 ms. Frames
// whose entry in `gate` is false are unvoiced without being searched (the
// caller's silence). Returns one value per frame: Hz, or 0 where unvoiced.
std::vector<float> trackPitch(const float* samples, std::size_t count, int rateHz,
                              const std::vector<bool>& gate);

}  // namespace core

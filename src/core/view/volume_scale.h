#pragma once
// The volume slider's logarithmic scale. The slider runs from 1 to 100; the
// volume is in hundredths of a decibel, -10000 (silent) .. 0 (full).

#include <cstdint>

namespace core {

inline constexpr int kVolumeSliderMin = 1;
inline constexpr int kVolumeSliderMax = 100;

// p = 10 ^ (volume / 5000 + 2), truncated toward zero; volume is clamped to
// -10000..0 first, so the result is always 1..100 (-500 gives 79).
int volumeToSlider(std::int32_t volume);

// volume = (log10(p) - 2) * 5000, truncated toward zero; p is clamped to
// 1..100 first, so the result is always -10000..0 (79 gives -511).
std::int32_t sliderToVolume(int position);

}  // namespace core

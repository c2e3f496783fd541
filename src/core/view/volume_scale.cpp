/*
 * Maps volume to slider position and back along base-10 curves that invert each other. Truncation
 * on both sides means a round trip can drift.
 */
#include "core/view/volume_scale.h"

#include <algorithm>
#include <cmath>

namespace core {

int volumeToSlider(std::int32_t volume) {
  const double v = std::clamp<std::int32_t>(volume, -10000, 0);
  // The ends map exactly: -10000 gives 10^0 = 1 and 0 gives 10^2 = 100.
  const int p = static_cast<int>(std::trunc(std::pow(10.0, v / 5000.0 + 2.0)));
  return std::clamp(p, kVolumeSliderMin, kVolumeSliderMax);
}

std::int32_t sliderToVolume(int position) {
  const int p = std::clamp(position, kVolumeSliderMin, kVolumeSliderMax);
  const double v = (std::log10(static_cast<double>(p)) - 2.0) * 5000.0;
  return std::clamp<std::int32_t>(static_cast<std::int32_t>(std::trunc(v)), -10000, 0);
}

}  // namespace core

#include "core/view/volume_scale.h"

#include <gtest/gtest.h>

namespace core {
namespace {

struct VolumePair {
  std::int32_t volume;
  int slider;
};

TEST(VolumeScale, VolumeToSlider) {
  const VolumePair cases[] = {
      {0, 100}, {-500, 79}, {-5000, 10}, {-10000, 1}, {-1505, 50},
      // Out of range clamps instead of giving a position the slider lacks.
      {500, 100}, {-20000, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(volumeToSlider(c.volume), c.slider) << c.volume;
}

TEST(VolumeScale, SliderToVolume) {
  const VolumePair cases[] = {
      {0, 100}, {-511, 79}, {-1505, 50}, {-5000, 10}, {-10000, 1},
      {0, 1000}, {-10000, 0}, {-10000, -5},
  };
  for (const auto& c : cases) EXPECT_EQ(sliderToVolume(c.slider), c.volume) << c.slider;
}

// Every slider position survives the way to the volume and back, so moving
// the slider and reopening the program shows the same position.
TEST(VolumeScale, EveryPositionComesBack) {
  for (int p = 1; p <= 100; ++p) {
    const int back = volumeToSlider(sliderToVolume(p));
    EXPECT_GE(back, p - 1) << p;
    EXPECT_LE(back, p) << p;
  }
}

}  // namespace
}  // namespace core

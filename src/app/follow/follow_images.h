#pragma once
// The follow-read toolbar's pictures, drawn in code: six images of 50 x 32
// logical pixels, a 20 x 20 symbol above a two-character caption. Index 0
// previous, 1 next, 2 play the reference, 3 play the recording, 4 record,
// 5 leave. The recording look differs in image 4 (a stop square instead of
// the record dot).

#include <QIcon>

namespace app {

inline constexpr int kFollowImageCount = 6;
inline constexpr int kFollowImageWidth = 50;
inline constexpr int kFollowImageHeight = 32;

QIcon followToolbarIcon(int index, bool recording);

}  // namespace app

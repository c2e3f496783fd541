#pragma once
// The toolbar's pictures, drawn in code: each 48 x 16 logical pixels, a 16 x 16
// icon followed by a two-character caption. Index 0 open, 1 play (or pause),
// 2 stop, 3 previous, 4 next, 5 repeat, 6 follow-read.

#include <QIcon>
#include <QPixmap>

namespace app {

inline constexpr int kToolbarImageCount = 7;
inline constexpr int kToolbarImageWidth = 48;
inline constexpr int kToolbarImageHeight = 16;

// One image of the strip: the play look (`playing` false) or the playing look,
// which differ only in image 1 (play picture or pause picture).
QPixmap toolbarImage(int index, bool playing, qreal devicePixelRatio = 1.0);

// The same image at 1x and 2x, for sharp drawing on any screen.
QIcon toolbarIcon(int index, bool playing);

}  // namespace app

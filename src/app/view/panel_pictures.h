#pragma once
// The sentence panel's two pictures, drawn once on first use. White parts
// are meant to let what lies beneath show through (they are combined with
// the panel by AND).

#include <QImage>

namespace app {

// 64 x 64: a round blue play button.
const QImage& playPicture();
// 114 x 77: a small table headed 快捷键表 with the four arrow keys.
const QImage& shortcutPicture();

}  // namespace app

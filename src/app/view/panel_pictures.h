#pragma once
// The sentence panel's two pictures, drawn once on first use. White parts
// are meant to let what lies beneath show through (they are combined with
// the panel by AND).

#include <QImage>
#include <QRect>
#include <vector>

namespace app {

// 64 x 64: a round blue play button.
const QImage& playPicture();
// 114 x 77: a small table headed 快捷键表 with the four arrow keys.
const QImage& shortcutPicture();

// Where the play picture goes on a panel of `client` size whose text takes
// the boxes `textBoxes`: a square of 64 pixels (else 48, else 32) inside the
// panel that keeps kPictureClearancePx away from every box, nearest to the
// panel's centre; exactly centred (w / 2 - size / 2, h / 2 - size / 2) when
// the text leaves the centre free. Empty when no such square fits: then the
// picture is left out rather than drawn over the words.
inline constexpr int kPictureClearancePx = 4;
QRect placePlayPicture(const QRect& client, const std::vector<QRectF>& textBoxes);

}  // namespace app

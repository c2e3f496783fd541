/*
 * Draws the sentence panel's two fixed pictures with QPainter into white-filled RGB images, and
 * finds a spot for the play picture that stays clear of the text. Each picture is drawn on the
 * first call to its accessor and kept in a function-local static after that. placePlayPicture
 * widens every text box by the clearance, then tries the sizes 64, 48 and 32 in turn. For each
 * size it scans a 2-pixel grid anchored on the centred position and keeps the free square nearest
 * the centre; the first size with any free square wins.
 */
#include "app/view/panel_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace app {
namespace {

QImage drawPlayPicture() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient's centre (26, 22) lies up and left of the disc's centre (32, 32), so the lighter
  // colour sits toward the top-left of the button.
  QRadialGradient shade(QPointF(26, 22), 40);
  shade.setColorAt(0.0, QColor(110, 170, 245));
  shade.setColorAt(1.0, QColor(20, 80, 190));
  p.setPen(QPen(QColor(15, 60, 150), 2));
  p.setBrush(shade);
  p.drawEllipse(QRectF(3, 3, 58, 58));
  QPainterPath triangle;
  // The base at x 25 and the tip at x 47 give a centroid at x (25 + 25 + 47) / 3 ≈ 32, so the
  // triangle sits on the disc's centre both ways.
  triangle.moveTo(25, 18);
  triangle.lineTo(25, 46);
  triangle.lineTo(47, 32);
  triangle.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(triangle);
  return image;
}

QImage drawShortcutPicture() {
  constexpr int kW = 114;
  constexpr int kH = 77;
  // A header row and four key rows take 5 × 15 = 75 pixels; with one pixel of frame above and
  // below that makes kH = 77.
  constexpr int kRow = 15;  // five rows of 15 pixels inside the frame
  QImage image(kW, kH, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(11);
  p.setFont(font);
  p.setPen(QColor(90, 90, 90));
  p.drawRect(0, 0, kW - 1, kH - 1);
  p.fillRect(1, 1, kW - 2, kRow, QColor(225, 225, 225));
  // Rules at y 16, 31, 46 and 61 separate the five rows.
  for (int r = 1; r < 5; ++r) p.drawLine(0, 1 + r * kRow, kW - 1, 1 + r * kRow);
  // The key column is 24 pixels wide and starts below the header row, so the header spans both
  // columns.
  p.drawLine(24, 1 + kRow, 24, kH - 1);
  p.setPen(Qt::black);
  p.drawText(QRect(1, 1, kW - 2, kRow), Qt::AlignCenter, QStringLiteral("快捷键表"));
  const struct {
    const char16_t* key;
    const char16_t* action;
  } rows[] = {{u"↓", u"播放/暂停"}, {u"←", u"上一句"}, {u"→", u"下一句"}, {u"↑", u"复读当前句"}};
  int y = 1 + kRow;
  for (const auto& row : rows) {
    p.drawText(QRect(0, y, 24, kRow), Qt::AlignCenter, QString::fromUtf16(row.key));
    // The action text starts at x 30, leaving a few pixels of gap after the key column's rule at x
    // 24.
    p.drawText(QRect(30, y, kW - 32, kRow), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf16(row.action));
    y += kRow;
  }
  return image;
}

}  // namespace

QRect placePlayPicture(const QRect& client, const std::vector<QRectF>& textBoxes) {
  std::vector<QRectF> keepOut;
  keepOut.reserve(textBoxes.size());
  for (const QRectF& box : textBoxes) {
    keepOut.push_back(box.adjusted(-kPictureClearancePx, -kPictureClearancePx,
                                   kPictureClearancePx, kPictureClearancePx));
  }
  // A square is tested against the widened boxes, so a square that comes within 4 pixels of any
  // text counts as taken.
  auto isFree = [&](const QRect& square) {
    for (const QRectF& box : keepOut) {
      if (box.intersects(QRectF(square))) return false;
    }
    return true;
  };
  const int w = client.width();
  const int h = client.height();
  constexpr int kStep = 2;
  for (const int size : {64, 48, 32}) {
    // A size larger than the panel in either direction is skipped, and the next smaller one is
    // tried.
    if (size > w || size > h) continue;
    // Candidates on a grid through the centred position, so that it is one.
    const int x0 = w / 2 - size / 2;
    const int y0 = h / 2 - size / 2;
    QRect best;
    long long bestDistance = -1;
    // The start is y0 mod kStep, that is 0 or 1, so the scan begins at the panel edge and the grid
    // passes exactly through y0 (and, on the next line, x0).
    for (int y = y0 - (y0 / kStep) * kStep; y + size <= h; y += kStep) {
      for (int x = x0 - (x0 / kStep) * kStep; x + size <= w; x += kStep) {
        const long long dx = x - x0;
        const long long dy = y - y0;
        const long long distance = dx * dx + dy * dy;
        // A candidate no nearer than the best so far is skipped before the costlier overlap test.
        // Ties keep the first one found, which is the topmost and then the leftmost.
        if (bestDistance >= 0 && distance >= bestDistance) continue;
        // The grid runs in panel-relative offsets; the square is shifted by the client's origin.
        const QRect square(client.left() + x, client.top() + y, size, size);
        if (!isFree(square)) continue;
        best = square;
        bestDistance = distance;
      }
    }
    // Smaller sizes are tried only when no square of this size is free anywhere.
    if (bestDistance >= 0) return best;
  }
  // An empty rectangle tells the caller to leave the picture out.
  return {};
}

const QImage& playPicture() {
  // Initialised once, on first use, by the language's static-local rule; every call returns the
  // same image.
  static const QImage image = drawPlayPicture();
  return image;
}

const QImage& shortcutPicture() {
  static const QImage image = drawShortcutPicture();
  return image;
}

}  // namespace app

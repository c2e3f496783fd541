/*
 * Paints the follow-read toolbar's pictures in code and bundles copies at device pixel ratios 1
 * and 2 into one icon. Each picture is a transparent pixmap. It holds a symbol chosen by index,
 * drawn in a 20-unit box centred horizontally one unit below the top, with a 10 px caption in the
 * 11 units underneath. Captions come from a table by index, except the record image while
 * recording, which reads "停止" and shows a square.
 */
#include "app/follow/follow_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace app {

namespace {

// Ordered like the image indices 0 to 5.
const char16_t* const kCaptions[kFollowImageCount] = {u"上句", u"下句", u"原声",
                                                      u"回放", u"录音", u"退出"};

// Symbols in a 20 x 20 box.
void drawArrow(QPainter& p, bool left) {
  QPainterPath a;
  a.moveTo(2, 10);
  a.lineTo(10, 3);
  a.lineTo(10, 7);
  a.lineTo(18, 7);
  a.lineTo(18, 13);
  a.lineTo(10, 13);
  a.lineTo(10, 17);
  a.closeSubpath();
  // Mirrors x to 20 − x, which turns the left arrow into the right one inside the same box.
  if (!left) a = QTransform(-1, 0, 0, 1, 20, 0).map(a);
  p.setPen(QPen(QColor(20, 70, 140), 1.0));
  p.setBrush(QColor(70, 135, 220));
  p.drawPath(a);
}

void drawPlay(QPainter& p, const QColor& fill) {
  QPainterPath t;
  t.moveTo(5, 3);
  t.lineTo(17, 10);
  t.lineTo(5, 17);
  t.closeSubpath();
  p.setPen(QPen(fill.darker(160), 1.0));
  p.setBrush(fill);
  p.drawPath(t);
}

void drawRecord(QPainter& p, bool recording) {
  p.setPen(QPen(QColor(130, 20, 20), 1.0));
  p.setBrush(QColor(215, 40, 40));
  if (recording) {
    p.drawRect(QRectF(4.5, 4.5, 11, 11));
  } else {
    p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
  }
}

void drawLeave(QPainter& p) {
  p.setPen(QPen(QColor(90, 90, 90), 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5, 5), QPointF(15, 15));
  p.drawLine(QPointF(15, 5), QPointF(5, 15));
}

QPixmap image(int index, bool recording, qreal dpr) {
  // Allocates device pixels and then marks the ratio, so painting uses the 50 × 32 logical units;
  // e.g. a ratio of 2 gives 100 × 64 pixels.
  QPixmap pm(QSize(kFollowImageWidth, kFollowImageHeight) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The save and restore keep the symbol's translation from moving the caption.
  p.save();
  // Centres the 20-unit box: (50 − 20) / 2 = 15 units in from the left, 1 unit down.
  p.translate((kFollowImageWidth - 20) / 2.0, 1);
  switch (index) {
    case 0: drawArrow(p, true); break;
    case 1: drawArrow(p, false); break;
    case 2: drawPlay(p, QColor(50, 170, 70)); break;
    case 3: drawPlay(p, QColor(230, 140, 30)); break;
    case 4: drawRecord(p, recording); break;
    default: drawLeave(p); break;
  }
  p.restore();
  QFont font;
  font.setPixelSize(10);
  p.setFont(font);
  p.setPen(Qt::black);
  const QString caption = index == 4 && recording ? QStringLiteral("停止")
                                                  : QString::fromUtf16(kCaptions[index]);
  // Units 21 to 31, under the symbol and ending at the 32-unit height.
  p.drawText(QRect(0, 21, kFollowImageWidth, 11), Qt::AlignCenter, caption);
  return pm;
}

}  // namespace

QIcon followToolbarIcon(int index, bool recording) {
  QIcon icon;
  icon.addPixmap(image(index, recording, 1.0));
  icon.addPixmap(image(index, recording, 2.0));
  return icon;
}

}  // namespace app

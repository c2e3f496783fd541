/*
 * Paints the seven toolbar pictures with QPainter into transparent pixmaps. Each picture is a
 * shape in the left 16 x 16 logical pixels, drawn by one function per picture in logical
 * coordinates, with a caption to its right. toolbarImage picks the shape by index, and for index 1
 * picks the pause shape while playing. toolbarIcon bundles the 1x and 2x renderings into one icon.
 */
#include "app/shell/toolbar_images.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// The captions are indexed like the pictures; index 1's entry is used only when not playing.
const char16_t* const kCaptions[kToolbarImageCount] = {u"打开", u"播放", u"停止", u"上句",
                                                       u"下句", u"复读", u"跟读"};

void drawFolder(QPainter& p) {
  QPainterPath back;
  // The coordinates end in .5 so that 1-pixel outlines fall on pixel centres and stay sharp at 1x.
  back.moveTo(1.5, 3.5);
  back.lineTo(6.0, 3.5);
  back.lineTo(7.5, 5.0);
  back.lineTo(13.5, 5.0);
  back.lineTo(13.5, 13.5);
  back.lineTo(1.5, 13.5);
  back.closeSubpath();
  p.setPen(QPen(QColor(150, 110, 20), 1.0));
  p.setBrush(QColor(235, 190, 70));
  p.drawPath(back);
  QPainterPath front;  // the open flap
  front.moveTo(1.5, 13.5);
  front.lineTo(4.0, 7.5);
  front.lineTo(15.5, 7.5);
  front.lineTo(13.5, 13.5);
  front.closeSubpath();
  p.setBrush(QColor(250, 215, 110));
  p.drawPath(front);
}

void drawPlay(QPainter& p) {
  QPainterPath tri;
  tri.moveTo(4.0, 2.5);
  tri.lineTo(13.5, 8.0);
  tri.lineTo(4.0, 13.5);
  tri.closeSubpath();
  p.setPen(QPen(QColor(20, 110, 40), 1.0));
  p.setBrush(QColor(50, 170, 70));
  p.drawPath(tri);
}

void drawPause(QPainter& p) {
  p.setPen(QPen(QColor(20, 70, 140), 1.0));
  p.setBrush(QColor(60, 120, 210));
  p.drawRect(QRectF(3.5, 2.5, 3.5, 11.0));
  p.drawRect(QRectF(9.0, 2.5, 3.5, 11.0));
}

void drawStop(QPainter& p) {
  p.setPen(QPen(QColor(130, 30, 30), 1.0));
  p.setBrush(QColor(200, 60, 50));
  p.drawRect(QRectF(3.5, 3.5, 9.0, 9.0));
}

void drawArrow(QPainter& p, bool left) {
  QPainterPath arrow;
  arrow.moveTo(1.5, 8.0);
  arrow.lineTo(7.5, 2.5);
  arrow.lineTo(7.5, 5.5);
  arrow.lineTo(14.5, 5.5);
  arrow.lineTo(14.5, 10.5);
  arrow.lineTo(7.5, 10.5);
  arrow.lineTo(7.5, 13.5);
  arrow.closeSubpath();
  if (!left) {
    // Reflects x about the 16-pixel icon (x' = 16 - x), so the tip at x 1.5 moves to 14.5 and the
    // same outline points right.
    QTransform mirror(-1, 0, 0, 1, 16, 0);
    arrow = mirror.map(arrow);
  }
  p.setPen(QPen(QColor(20, 70, 140), 1.0));
  p.setBrush(QColor(70, 135, 220));
  p.drawPath(arrow);
}

void drawRepeat(QPainter& p) {
  // Three quarters of a circle with an arrow head at its open end.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(20, 120, 120), 2.0, Qt::SolidLine, Qt::RoundCap));
  const QRectF circle(2.5, 2.5, 11.0, 11.0);
  p.drawArc(circle, 90 * 16, 270 * 16);  // from 12 o'clock counter-clockwise to 3 o'clock
  QPainterPath head;
  // The head sits at the top of the circle, near the arc's 12 o'clock end, pointing right into the
  // gap left by the missing quarter.
  head.moveTo(8.0, 0.5);
  head.lineTo(12.0, 3.0);
  head.lineTo(8.0, 5.5);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 120, 120));
  p.drawPath(head);
}

void drawMicrophone(QPainter& p) {
  p.setPen(QPen(QColor(60, 60, 70), 1.0));
  p.setBrush(QColor(120, 125, 140));
  p.drawRoundedRect(QRectF(5.5, 1.5, 5.0, 8.0), 2.5, 2.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(60, 60, 70), 1.3));
  p.drawArc(QRectF(3.5, 4.0, 9.0, 8.0), 180 * 16, 180 * 16);
  p.drawLine(QPointF(8.0, 12.0), QPointF(8.0, 14.5));
  p.drawLine(QPointF(5.0, 14.5), QPointF(11.0, 14.5));
}

}  // namespace

QPixmap toolbarImage(int index, bool playing, qreal devicePixelRatio) {
  // Rounded so the device size matches the scale: at 2.0 the pixmap is 96 x 32 device pixels,
  // still 48 x 16 logical after setDevicePixelRatio.
  const int w = static_cast<int>(std::lround(kToolbarImageWidth * devicePixelRatio));
  const int h = static_cast<int>(std::lround(kToolbarImageHeight * devicePixelRatio));
  QPixmap pixmap(w, h);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // Filled before the index check, so an out-of-range index yields a blank transparent image
  // rather than uninitialised pixels.
  pixmap.fill(Qt::transparent);
  if (index < 0 || index >= kToolbarImageCount) return pixmap;

  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (index) {
    case 0: drawFolder(p); break;
    case 1: playing ? drawPause(p) : drawPlay(p); break;
    case 2: drawStop(p); break;
    case 3: drawArrow(p, true); break;
    case 4: drawArrow(p, false); break;
    case 5: drawRepeat(p); break;
    case 6: drawMicrophone(p); break;
  }
  QFont font;
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(QColor(30, 30, 30));
  const QString caption = index == 1 && playing ? QStringLiteral("暂停")
                                                : QString::fromUtf16(kCaptions[index]);
  // The caption fills the 31 pixels from x 17, one past the icon's 16-pixel width, and is centred
  // vertically in the 16-pixel height.
  p.drawText(QRectF(17, 0, kToolbarImageWidth - 17, kToolbarImageHeight),
             Qt::AlignLeft | Qt::AlignVCenter, caption);
  return pixmap;
}

QIcon toolbarIcon(int index, bool playing) {
  QIcon icon;
  icon.addPixmap(toolbarImage(index, playing, 1.0));
  icon.addPixmap(toolbarImage(index, playing, 2.0));
  return icon;
}

}  // namespace app

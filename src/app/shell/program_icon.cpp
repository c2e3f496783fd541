/*
 * Draws the program icon with a painter on a 32-unit grid scaled to the requested size. From that
 * drawing it builds one pixmap, or a QIcon that holds several drawn sizes.
 */
#include "app/shell/program_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

void paintProgramIcon(QPainter& p, qreal size) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The coordinates below are in 32-unit space; for size 64 each unit becomes 2 pixels.
  p.scale(size / 32.0, size / 32.0);
  QLinearGradient tile(0, 0, 0, 32);
  tile.setColorAt(0, QColor(70, 140, 230));
  tile.setColorAt(1, QColor(30, 85, 170));
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  // Repeat arc around the play mark.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 200), 2.5, Qt::SolidLine, Qt::RoundCap));
  // Qt arc angles are in sixteenths of a degree: the arc starts at 120° and sweeps 290°
  // counter-clockwise, leaving a 70° gap.
  p.drawArc(QRectF(6, 6, 20, 20), 120 * 16, 290 * 16);
  QPainterPath head;
  head.moveTo(8.5, 5.0);
  head.lineTo(14.0, 7.0);
  head.lineTo(9.5, 11.0);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawPath(head);
  QPainterPath play;
  play.moveTo(13.0, 10.5);
  play.lineTo(21.5, 16.0);
  play.lineTo(13.0, 21.5);
  play.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(play);
  p.restore();
}

QPixmap programIconPixmap(int size) {
  QPixmap pixmap(size, size);
  // The transparent fill keeps the corners outside the rounded tile see-through.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintProgramIcon(p, size);
  return pixmap;
}

QIcon programIcon() {
  QIcon icon;
  // Each size is drawn on its own, so Qt picks a rendered pixmap instead of scaling a single one.
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(programIconPixmap(size));
  return icon;
}

}  // namespace app

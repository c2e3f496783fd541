/*
 * Draws a short text at the top right of an area on a rounded, mostly opaque white box, restoring
 * the painter's state afterwards.
 */
#include "app/follow/compare_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace app {

void drawCornerText(QPainter& painter, const QRect& area, const QString& text) {
  if (text.isEmpty()) return;
  painter.save();
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(16);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  // The box is 12 px wider and 4 px taller than the text; e.g. a 40 px wide text gets a 52 px box
  // whose left edge is 54 px left of area.right().
  const QRect box(area.right() - metrics.horizontalAdvance(text) - 14, area.top() + 2,
                  metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 215));
  painter.drawRoundedRect(box, 3, 3);
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter, text);
  painter.restore();
}

}  // namespace app

/*
 * Paints one line of hint text centred on a pale band over a button-coloured background. A sunken
 * line is kept pinned to the bottom edge on every resize.
 */
#include "app/view/hint_strip.h"

#include <QFrame>
#include <QPainter>

#include "app/string_table.h"

namespace app {

HintStrip::HintStrip(QWidget* parent) : BufferedPanel(parent), bottomLine_(new QFrame(this)) {
  bottomLine_->setFrameShape(QFrame::HLine);
  bottomLine_->setFrameShadow(QFrame::Sunken);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(12);
  font.setWeight(QFont::Normal);
  setFont(font);
  setMinimumHeight(kHeight);
}

void HintStrip::drawPanel(QPainter& painter) {
  const int w = width();
  const int h = height();
  painter.fillRect(0, 0, w, h, palette().color(QPalette::Button));
  // The band starts one pixel down and ends two pixels above the bottom. This leaves the top row,
  // and the bottom two rows where the etched line sits, in button colour.
  const QRect band(0, 1, w, h - 3);
  painter.fillRect(band, QColor(255, 255, 205));
  painter.setFont(font());
  painter.setPen(Qt::black);
  painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, stringText(1052));
}

void HintStrip::resizeEvent(QResizeEvent* event) {
  BufferedPanel::resizeEvent(event);
  bottomLine_->setGeometry(0, height() - 2, width() + 1, 2);
}

}  // namespace app

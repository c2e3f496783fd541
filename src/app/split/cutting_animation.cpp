/*
 * Draws a looping cut animation. A 60 ms timer advances step_ through 40 positions and repaints.
 * paintEvent puts a red cut line at a proportional x and tints the pieces that lie wholly left of
 * it.
 */
#include "app/split/cutting_animation.h"

#include <QPainter>
#include <cmath>

namespace app {

CuttingAnimation::CuttingAnimation(QWidget* parent) : QWidget(parent) {
  setFixedSize(200, 36);
  timer_.setInterval(60);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSteps;
    update();
  });
}

void CuttingAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  constexpr int kPieces = 5;
  const qreal pieceWidth = (width() - 4.0) / kPieces;
  // Step 0 puts the line at x 2 and step 39 at width - 2; at the fixed width of 200, step 20 gives
  // 2 + 196 * 20 / 39 = 102.5.
  const qreal cutX = 2 + (width() - 4.0) * step_ / (kSteps - 1);
  const qreal mid = height() / 2.0;
  for (int i = 0; i < kPieces; ++i) {
    const qreal left = 2 + i * pieceWidth;
    // A piece counts as cut only once its right edge is at or left of the line.
    const bool cut = left + pieceWidth <= cutX;
    p.setPen(Qt::NoPen);
    p.setBrush(cut ? QColor(225, 238, 252) : QColor(240, 240, 240));
    p.drawRoundedRect(QRectF(left + 1, 4, pieceWidth - 2, height() - 8), 3, 3);
    // A few bars of "sound" in each piece.
    p.setPen(QPen(cut ? QColor(40, 110, 210) : QColor(160, 170, 185), 2));
    for (qreal x = left + 5; x < left + pieceWidth - 4; x += 5) {
      const qreal h = 3 + 9 * std::fabs(std::sin(x * 0.37) * std::cos(x * 0.11));
      p.drawLine(QPointF(x, mid - h), QPointF(x, mid + h));
    }
  }
  p.setPen(QPen(QColor(210, 60, 50), 2));
  p.drawLine(QPointF(cutX, 1), QPointF(cutX, height() - 1));
}

}  // namespace app

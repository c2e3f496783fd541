/*
 * Lays out text as centred lines in a rectangle. QTextLayout only finds the break points; each
 * trimmed piece is measured and placed here. The resulting boxes serve both drawing and the play
 * picture's placement. drawWrappedLines draws each line at its box top plus the font's ascent, so
 * layout and drawing must use the same font and device to match.
 */
#include "app/view/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

namespace app {

std::vector<WrappedLine> layoutWrappedText(const QFont& font, const QPaintDevice* device,
                                           const QRect& rect, const QString& text) {
  std::vector<WrappedLine> lines;
  // An empty or inverted rectangle gives no lines.
  if (rect.width() <= 0 || rect.height() <= 0) return lines;
  static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
  const QStringList paragraphs = text.split(kBreaks);
  const QFontMetricsF metrics(font, device);
  // Every line takes the same height. With a height of 20 and a rectangle 144 tall, 7 lines fit
  // (140), and an 8th would reach 160.
  const qreal height = metrics.height();
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  qreal y = rect.top();
  const qreal bottom = rect.top() + rect.height();
  for (const QString& paragraph : paragraphs) {
    if (paragraph.isEmpty()) {  // an empty paragraph still takes one line
      // Once one line no longer fits, the function returns, and all later paragraphs are dropped
      // too.
      if (y + height > bottom) return lines;
      y += height;
      continue;
    }
    QTextLayout layout(paragraph, font, device);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width decides only the break points; the position does not matter, since x and y are
      // computed below.
      line.setLineWidth(rect.width());
      line.setPosition(QPointF(0, 0));
      // Line by line, so that a last line that does not fit wholly is left out.
      if (y + height > bottom) break;
      // Spaces at a break are trimmed, so they do not shift the centring; the width is then
      // measured on the trimmed piece.
      const QString piece = paragraph.mid(line.textStart(), line.textLength()).trimmed();
      const qreal width = metrics.horizontalAdvance(piece);
      // Example: left 15, rectangle width 370 and piece width 100 give x = 15 + 270 / 2 = 150.
      const qreal x = rect.left() + (rect.width() - width) / 2.0;
      lines.push_back({piece, QRectF(x, y, width, height)});
      y += height;
    }
    layout.endLayout();
  }
  return lines;
}

void drawWrappedLines(QPainter& painter, const std::vector<WrappedLine>& lines) {
  const QFontMetricsF metrics(painter.font(), painter.device());
  for (const WrappedLine& line : lines) {
    // drawText takes a baseline point, hence the ascent below the box's top.
    painter.drawText(QPointF(line.box.left(), line.box.top() + metrics.ascent()), line.text);
  }
}

std::vector<WrappedLine> drawWrappedText(QPainter& painter, const QRect& rect,
                                         const QString& text) {
  std::vector<WrappedLine> lines = layoutWrappedText(painter.font(), painter.device(), rect, text);
  drawWrappedLines(painter, lines);
  return lines;
}

}  // namespace app

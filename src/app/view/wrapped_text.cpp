#include "app/view/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

namespace app {

void drawWrappedText(QPainter& painter, const QRect& rect, const QString& text) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
  const QStringList paragraphs = text.split(kBreaks);
  const QFontMetricsF metrics(painter.font());
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

  qreal y = rect.top();
  const qreal bottom = rect.top() + rect.height();
  for (const QString& paragraph : paragraphs) {
    if (paragraph.isEmpty()) {  // an empty paragraph still takes one line
      if (y + metrics.height() > bottom) return;
      y += metrics.height();
      continue;
    }
    QTextLayout layout(paragraph, painter.font(), painter.device());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(rect.width());
      line.setPosition(QPointF(0, 0));
      const qreal height = metrics.height();
      if (y + height > bottom) {
        layout.endLayout();
        return;
      }
      // Each line is drawn on its own so that the height rule above applies
      // line by line.
      const QString piece = paragraph.mid(line.textStart(), line.textLength());
      const qreal width = metrics.horizontalAdvance(piece.trimmed());
      const qreal x = rect.left() + (rect.width() - width) / 2.0;
      painter.drawText(QPointF(x, y + metrics.ascent()), piece.trimmed());
      y += height;
    }
    layout.endLayout();
  }
}

}  // namespace app

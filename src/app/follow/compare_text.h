#pragma once
// The follow-read state text in a corner of the comparison drawing.

class QPainter;
class QRect;
class QString;

namespace app {

// Draws `text` in bold type at the top right of `area` on a pale backing,
// so it stays readable over the drawing; nothing for an empty text.
void drawCornerText(QPainter& painter, const QRect& area, const QString& text);

}  // namespace app

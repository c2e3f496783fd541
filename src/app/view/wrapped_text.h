#pragma once
// Text drawing of the custom-drawn panels: centred horizontally, broken at
// word boundaries (or between characters of text without spaces), lines
// separated by line breaks kept, from the top of the rectangle down; a last
// line that would not fit wholly is left out.

#include <QRect>
#include <QString>

class QPainter;

namespace app {

// Draws `text` in `rect` with the painter's font and pen. "\r\n", "\r" and
// "\n" break lines.
void drawWrappedText(QPainter& painter, const QRect& rect, const QString& text);

}  // namespace app

#pragma once
// Text drawing of the custom-drawn panels: centred horizontally, broken at
// word boundaries (or between characters of text without spaces), lines
// separated by line breaks kept, from the top of the rectangle down; a last
// line that would not fit wholly is left out.

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;
class QPaintDevice;

namespace app {

// One line as it is drawn: its text and the box it takes (left edge and
// width of the text's advance, top and the font's line height).
struct WrappedLine {
  QString text;
  QRectF box;
};

// The lines of `text` laid out in `rect` with `font` on `device`, by the
// rule above. "\r\n", "\r" and "\n" break lines.
std::vector<WrappedLine> layoutWrappedText(const QFont& font, const QPaintDevice* device,
                                           const QRect& rect, const QString& text);

// Draws lines laid out as above with the painter's font and pen.
void drawWrappedLines(QPainter& painter, const std::vector<WrappedLine>& lines);

// Lays out and draws `text` in `rect` with the painter's font and pen;
// returns the lines drawn.
std::vector<WrappedLine> drawWrappedText(QPainter& painter, const QRect& rect,
                                         const QString& text);

}  // namespace app

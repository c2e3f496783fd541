#include "app/view/sentence_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/app_state.h"
#include "app/string_table.h"
#include "app/shell/sentence_font.h"
#include "app/view/panel_pictures.h"
#include "app/view/wrapped_text.h"
#include "core/view/list_rows.h"

namespace app {

SentencePanel::SentencePanel(AppState& state, QWidget* parent)
    : BufferedPanel(parent), state_(state) {
  setMouseTracking(true);
  setMinimumHeight(kHeight);
}

void SentencePanel::refresh() { update(); }

bool SentencePanel::onLivePlayButton(const QPoint& pos) const {
  if (!state_.loaded || state_.playState == 2) return false;
  const int cx = width() / 2;
  const int cy = height() / 2;
  const int half = kPlaySize / 2;
  return pos.x() >= cx - half && pos.x() < cx + half && pos.y() >= cy - half && pos.y() < cy + half;
}

QString SentencePanel::shownText() const {
  const core::SubtitleTable* table = state_.table.get();
  if (!state_.loaded || !table) return stringText(120);
  if (state_.currentLine < 0 || state_.currentLine >= table->lineCount()) return {};
  const core::LineRange lines = core::sentenceLinesOf(*table, state_.mode(), state_.currentLine);
  QString text = QString::fromStdU16String(table->lineAt(lines.first).text);
  if (lines.last != lines.first) {
    text += QStringLiteral("\r\n") + QString::fromStdU16String(table->lineAt(lines.last).text);
  }
  return text;
}

void SentencePanel::drawPanel(QPainter& painter) {
  const int w = width();
  const int h = height();
  painter.fillRect(0, 0, w, h, Qt::white);
  painter.setFont(sentenceFont(state_.settings.fs));
  painter.setPen(Qt::black);
  const QRect textRect = QRect(0, 0, w, h).adjusted(15, 8, -15, -8);
  drawWrappedText(painter, textRect, shownText());

  // White parts of the pictures leave the text beneath visible.
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  if (state_.loaded && state_.table) {
    if (state_.playState != 2) {
      painter.drawImage(w / 2 - kPlaySize / 2, h / 2 - kPlaySize / 2, playPicture());
    }
  } else {
    painter.drawImage(w / 2 - shortcutPicture().width() / 2, 60, shortcutPicture());
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void SentencePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onLivePlayButton(event->position().toPoint())) {
    state_.playPause();
    unsetCursor();
    return;
  }
  BufferedPanel::mousePressEvent(event);
}

void SentencePanel::mouseMoveEvent(QMouseEvent* event) {
  if (onLivePlayButton(event->position().toPoint())) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  BufferedPanel::mouseMoveEvent(event);
}

}  // namespace app

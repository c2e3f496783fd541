/*
 * Paints the current sentence from AppState and handles the clickable play picture on top of it.
 * drawPanel, playPictureRect and both mouse handlers recompute the layout through textLines.
 * textLines wraps shownText in the panel inset by 15 and 8 pixels, so the picture's place always
 * matches the words actually drawn. Mouse events test their point against playPictureRect; a left
 * click on the live button calls AppState::playPause.
 */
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
  // Tracking delivers moves even with no button held, so the cursor can turn into a hand while
  // hovering over the button.
  setMouseTracking(true);
  setMinimumHeight(kHeight);
}

void SentencePanel::refresh() { update(); }

bool SentencePanel::onLivePlayButton(const QPoint& pos) const {
  return playPictureRect().contains(pos);
}

std::vector<WrappedLine> SentencePanel::textLines() const {
  // For example, a 400 × 160 panel gives a text rectangle at (15, 8) of 370 × 144.
  const QRect textRect = QRect(0, 0, width(), height()).adjusted(15, 8, -15, -8);
  return layoutWrappedText(sentenceFont(state_.settings.fs), this,
                           textRect, shownText());
}

QRect SentencePanel::playPictureRect() const {
  // With no file, no table, or playState 2, the result is empty. onLivePlayButton is then false,
  // and the text boxes need not be laid out.
  if (!state_.loaded || !state_.table || state_.playState == 2) return {};
  std::vector<QRectF> boxes;
  for (const WrappedLine& line : textLines()) boxes.push_back(line.box);
  return placePlayPicture(QRect(0, 0, width(), height()), boxes);
}

QString SentencePanel::shownText() const {
  const core::SubtitleTable* table = state_.table.get();
  // With no file loaded, the panel shows string-table entry 120 instead of a sentence.
  if (!state_.loaded || !table) return stringText(120);
  // A current line outside the table gives empty text, so no lines are drawn.
  if (state_.currentLine < 0 || state_.currentLine >= table->lineCount()) return {};
  // The sentence may span two subtitle lines. Their texts are joined with "\r\n", which
  // layoutWrappedText treats as a break, so the second line starts on a line of its own.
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
  drawWrappedLines(painter, textLines());

  // White parts of the pictures leave the text beneath visible.
  painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  if (state_.loaded && state_.table) {
    const QRect play = playPictureRect();
    // A full 64-pixel square gets the image as drawn; a 48- or 32-pixel square gets a smoothly
    // scaled copy.
    if (play.width() == kPlaySize) {
      painter.drawImage(play.topLeft(), playPicture());
    } else if (!play.isEmpty()) {
      painter.drawImage(play, playPicture().scaled(play.size(), Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation));
    }
  } else {
    // The shortcut table is centred horizontally 60 pixels down; on a 400-pixel panel its
    // 114-pixel width puts it at x = 200 − 57 = 143.
    painter.drawImage(w / 2 - shortcutPicture().width() / 2, 60, shortcutPicture());
  }
  // Restores normal drawing, so that later painting with this painter is not ANDed.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void SentencePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onLivePlayButton(event->position().toPoint())) {
    state_.playPause();
    // The hand cursor is dropped right after the click; the next mouse move sets it again from
    // onLivePlayButton.
    unsetCursor();
    return;
  }
  // Other buttons, and clicks away from the button, go to BufferedPanel's own handling.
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

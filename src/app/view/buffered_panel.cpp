/*
 * Keeps one RGB32 image of the widget's size, redraws it entirely through drawPanel and copies it
 * to the screen; the two attributes stop Qt from erasing the background first.
 */
#include "app/view/buffered_panel.h"

#include <QPainter>

namespace app {

BufferedPanel::BufferedPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

QImage BufferedPanel::render() {
  if (buffer_.size() != size() || buffer_.isNull()) {
    // expandedTo(1,1) keeps a zero-sized widget from producing a null image.
    buffer_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  }
  QPainter painter(&buffer_);
  drawPanel(painter);
  return buffer_;
}

void BufferedPanel::paintEvent(QPaintEvent*) {
  render();
  QPainter screen(this);
  screen.drawImage(0, 0, buffer_);
}

void BufferedPanel::resizeEvent(QResizeEvent*) {
  buffer_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
}

void BufferedPanel::mousePressEvent(QMouseEvent* event) { drag_.press(this, event); }

void BufferedPanel::mouseMoveEvent(QMouseEvent* event) { drag_.move(event); }

void BufferedPanel::mouseReleaseEvent(QMouseEvent*) { drag_.release(); }

}  // namespace app

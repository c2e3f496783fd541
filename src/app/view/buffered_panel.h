#pragma once
// A pane that draws its whole surface itself into an off-screen image of its
// size and copies that to the screen in one step, so repeated redraws never
// flicker and no background erase is needed. The bare surface drags the
// window the pane belongs to.

#include <QImage>
#include <QWidget>

#include "app/view/window_drag.h"

class QPainter;

namespace app {

class BufferedPanel : public QWidget {
  Q_OBJECT
 public:
  explicit BufferedPanel(QWidget* parent = nullptr);
  // The picture as the next paint shows it.
  QImage render();

 protected:
  // Draws the whole client area (the painter's device has the pane's size).
  virtual void drawPanel(QPainter& painter) = 0;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  WindowDrag drag_;

 private:
  QImage buffer_;
};

}  // namespace app

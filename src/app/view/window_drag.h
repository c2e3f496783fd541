#pragma once
// Dragging a whole window by the bare surface of one of its panes, as if its
// caption had been grabbed. Uses the window system's own move where it has
// one, else moves the window along with the mouse.

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace app {

class WindowDrag {
 public:
  // A left-button press on `pane`: starts dragging pane's top-level window.
  void press(QWidget* pane, QMouseEvent* event);
  void move(QMouseEvent* event);
  void release();

 private:
  QWidget* window_ = nullptr;  // not owned; set only while dragging by hand
  QPoint grabOffset_;
};

}  // namespace app

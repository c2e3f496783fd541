/*
 * Drags a pane's top-level window while the left button is held. press either hands the move to
 * the window system or records where the window was grabbed; move then follows the mouse, and
 * release ends the drag.
 */
#include "app/view/window_drag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace app {

void WindowDrag::press(QWidget* pane, QMouseEvent* event) {
  window_ = nullptr;
  if (event->button() != Qt::LeftButton) return;
  QWidget* top = pane->window();
  if (top == pane) return;  // a pane shown on its own has nothing to drag
  // When the system move starts, window_ stays null, so move() does nothing for the rest of this
  // drag.
  if (QWindow* handle = top->windowHandle(); handle && handle->startSystemMove()) return;
  window_ = top;
  // The offset from the frame's top-left keeps the window's grabbed point under the pointer as it
  // moves.
  grabOffset_ = event->globalPosition().toPoint() - top->frameGeometry().topLeft();
}

void WindowDrag::move(QMouseEvent* event) {
  if (window_ && (event->buttons() & Qt::LeftButton)) {
    window_->move(event->globalPosition().toPoint() - grabOffset_);
  }
}

void WindowDrag::release() { window_ = nullptr; }

}  // namespace app

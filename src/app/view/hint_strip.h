#pragma once
// One fixed line of advice on a light yellow band below the control panel,
// with an etched line along its bottom edge.

#include "app/view/buffered_panel.h"

class QFrame;

namespace app {

class HintStrip : public BufferedPanel {
  Q_OBJECT
 public:
  static constexpr int kHeight = 26;
  explicit HintStrip(QWidget* parent = nullptr);

 protected:
  void drawPanel(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFrame* bottomLine_;
};

}  // namespace app

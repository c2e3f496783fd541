#pragma once
// The split dialog's animation: a strip of sound in a row of pieces, and a
// cut mark that moves along it, lighting the pieces it has passed.

#include <QTimer>
#include <QWidget>

namespace app {

class CuttingAnimation : public QWidget {
 public:
  explicit CuttingAnimation(QWidget* parent);
  void start() { timer_.start(); }
  void stop() { timer_.stop(); }
  bool running() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  static constexpr int kSteps = 40;
  QTimer timer_;
  int step_ = 0;
};

}  // namespace app

#pragma once
// The modal dialog shown while a split runs: an animation, "%d / %d" (the
// current piece and the number of pieces) and "终止". A 100 ms timer drives
// the SplitRunner. At the end it shows the runner's end message through
// UiServices (product title as caption) and closes with result 0; "终止",
// Esc or the close box stop the split and close it with result 2.

#include <QDialog>
#include <QTimer>
#include <memory>

#include "app/split/split_runner.h"

class QLabel;

namespace app {

class CuttingAnimation;
class UiServices;

class SplitProgressDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPollMs = 100;

  SplitProgressDialog(UiServices& ui, std::unique_ptr<SplitRunner> runner,
                      QWidget* parent = nullptr);
  ~SplitProgressDialog() override;

  const SplitRunner& runner() const { return *runner_; }
  bool finished() const { return finished_; }

 public slots:
  void reject() override;  // "终止"

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void poll();
  void stopWork();

  UiServices& ui_;
  std::unique_ptr<SplitRunner> runner_;
  QTimer pollTimer_;
  CuttingAnimation* animation_ = nullptr;
  QLabel* progress_ = nullptr;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace app

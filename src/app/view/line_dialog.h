#pragma once
// Base of the two dialogs that edit one subtitle line. exec() returns
// kLineChanged when the line was changed, kLineUnchanged otherwise (also for
// "取消" and Escape).

#include <QDialog>

namespace app {

class AppState;

inline constexpr int kLineChanged = 1;
inline constexpr int kLineUnchanged = 2;

class LineDialog : public QDialog {
  Q_OBJECT
 public:
  // `row` must be a line of the open table; it stays fixed for the dialog's life.
  LineDialog(AppState& state, int row, QWidget* parent);
  int row() const { return row_; }

 public slots:
  void reject() override;

 protected:
  AppState& state_;
  const int row_;
};

}  // namespace app

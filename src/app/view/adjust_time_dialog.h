#pragma once
// "调整字幕时间": changes the start time of one line. Only "mm:ss.xx" strictly
// between the neighbouring lines' times is taken; anything else is answered
// with the error sound and the text selected for retyping.

#include "app/view/line_dialog.h"

class QLineEdit;

namespace app {

class AdjustTimeDialog : public LineDialog {
  Q_OBJECT
 public:
  AdjustTimeDialog(AppState& state, int row, QWidget* parent = nullptr);

  QLineEdit* timeEdit() const { return edit_; }

 public slots:
  void accept() override;

 private:
  QLineEdit* edit_;
};

}  // namespace app

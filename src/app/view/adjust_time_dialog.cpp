/*
 * Builds the time-adjustment dialog for one subtitle line and applies an accepted time to the
 * table. The constructor fills the edit with the line's current start time from formatLrcTime.
 * accept checks the text with checkLineTime and then does one of three things: it refuses and
 * keeps the dialog open, it closes with kLineUnchanged, or it writes the new start time, re-arms
 * the playing sentence and closes with kLineChanged.
 */
#include "app/view/adjust_time_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/app_state.h"
#include "app/view/dialog_units.h"
#include "core/view/time_check.h"

namespace app {

AdjustTimeDialog::AdjustTimeDialog(AppState& state, int row, QWidget* parent)
    : LineDialog(state, row, parent), edit_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("调整字幕时间"));
  setFixedSize(duToPx(195), duToPx(161));

  const struct {
    const char16_t* text;
    QRect place;
  } labels[] = {
      {u"行号：", duRect(10, 10, 35, 8)},
      {u"调整字幕时间：", duRect(55, 10, 75, 8)},
      {u"1. 上行时间<当前时间<下行时间", duRect(58, 45, 130, 8)},
      {u"2. 严格的格式要求 mm:ss.xx", duRect(58, 60, 120, 8)},
      {u"mm：分", duRect(75, 75, 100, 8)},
      {u"ss：秒(00~59)", duRect(75, 85, 100, 8)},
      {u"xx：百分之一秒(00-99)", duRect(75, 95, 100, 8)},
      {u"对：02:02.02", duRect(75, 105, 100, 8)},
      {u"错：2:2.2", duRect(75, 115, 100, 8)},
  };
  for (const auto& l : labels) (new QLabel(QString::fromUtf16(l.text), this))->setGeometry(l.place);
  // Rows count from 0 and are shown from 1, so row 0 is labelled "1".
  auto* lineNumber = new QLabel(QString::number(static_cast<unsigned>(row) + 1), this);
  lineNumber->setGeometry(duRect(12, 28, 35, 8));

  edit_->setGeometry(duRect(55, 25, 90, 14));
  edit_->setMaxLength(62);
  // An absent table or an out-of-range row leaves the edit empty.
  if (state_.table && row >= 0 && row < state_.table->lineCount()) {
    edit_->setText(QString::fromStdU16String(core::formatLrcTime(state_.table->lineAt(row).startMs)));
  }

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setGeometry(duRect(80, 140, 50, 15));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setGeometry(duRect(135, 140, 50, 15));
  connect(ok, &QPushButton::clicked, this, &AdjustTimeDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &AdjustTimeDialog::reject);
  edit_->setFocus();
}

void AdjustTimeDialog::accept() {
  core::SubtitleTable* table = state_.table.get();
  // Any row that is no longer valid closes as unchanged instead of refusing.
  if (!table || row_ < 0 || row_ >= table->lineCount()) {
    done(kLineUnchanged);
    return;
  }
  const core::TimeCheck check = core::checkLineTime(edit_->text().toStdU16String(), *table, row_);
  // A refusal keeps the dialog open so the user can retype.
  if (check.refusal != core::TimeRefusal::None) {
    edit_->setFocus();
    edit_->selectAll();
    state_.ui.playErrorSound();
    return;
  }
  // An unchanged time closes without touching the table or re-arming the sentence.
  if (check.startMs == table->lineAt(row_).startMs) {
    done(kLineUnchanged);
    return;
  }
  table->setLineTime(row_, check.startMs);
  // The repeat region of the sentence being played may end at this line.
  if (state_.loaded) state_.rearmSentence();
  done(kLineChanged);
}

}  // namespace app

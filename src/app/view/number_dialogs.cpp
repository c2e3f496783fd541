/*
 * Lays out the two number dialogs on a shared base. NumberDialog sets the modal frame, font, title
 * and fixed size. Each subclass then places its labels and pre-filled edit before calling
 * placeButtons, which adds the buttons and focuses the edit with its text selected. The typed text
 * becomes a number only when totalCount or offsetMs is called, through the core parsers.
 */
#include "app/view/number_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/view/dialog_units.h"
#include "core/view/dialog_numbers.h"

namespace app {

NumberDialog::NumberDialog(const QString& caption, int heightDu, QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      edit_(new QLineEdit(this)) {
  setModal(true);
  setFont(dialogFont());
  setWindowTitle(caption);
  // Both dialogs are 145 dialog units wide; only the height differs. 105 units is 158 pixels and
  // 125 units is 188.
  setFixedSize(duToPx(145), duToPx(heightDu));
}

void NumberDialog::addLabel(const QString& text, double x, double y, double w, double h) {
  (new QLabel(text, this))->setGeometry(duRect(x, y, w, h));
}

void NumberDialog::placeButtons(double y) {
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setGeometry(duRect(20, y, 50, 15));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setGeometry(duRect(75, y, 50, 15));
  connect(ok, &QPushButton::clicked, this, &NumberDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &NumberDialog::reject);
  // Focus and selection come last, after the subclass has put the current value in the edit, so
  // typing replaces that value at once.
  edit_->setFocus();
  edit_->selectAll();
}

RepeatCountDialog::RepeatCountDialog(int totalCount, QWidget* parent)
    : NumberDialog(QStringLiteral("每句读几遍"), 105, parent) {
  addLabel(QStringLiteral("每句读几遍："), 15, 15, 60, 8);
  edit_->setGeometry(duRect(75, 13, 30, 12));
  edit_->setText(QString::number(static_cast<unsigned>(totalCount)));
  addLabel(QStringLiteral("（0~9）"), 108, 15, 35, 8);
  addLabel(QStringLiteral("“0”表示无数遍"), 15, 40, 120, 8);
  placeButtons(75);
}

int RepeatCountDialog::totalCount() const { return core::parseTotalCount(edit_->text().toStdU16String()); }

OffsetDialog::OffsetDialog(std::int32_t offsetMs, QWidget* parent)
    : NumberDialog(QStringLiteral("微调字幕偏移"), 125, parent) {
  addLabel(QStringLiteral("调整字幕偏移："), 15, 15, 65, 8);
  edit_->setGeometry(duRect(80, 13, 35, 12));
  edit_->setText(QString::number(offsetMs));
  addLabel(QStringLiteral("（毫秒）"), 117, 15, 28, 8);
  addLabel(QStringLiteral("正：字幕提前"), 40, 40, 80, 8);
  addLabel(QStringLiteral("负：字幕延后"), 40, 55, 80, 8);
  placeButtons(95);
}

std::int32_t OffsetDialog::offsetMs() const { return core::parseOffsetMs(edit_->text().toStdU16String()); }

}  // namespace app

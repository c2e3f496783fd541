/*
 * Builds the fixed-size modal new-version dialog with absolute geometry given in dialog units and
 * converted by duToPx and duRect. The notice decides which string-table text fills the read-only
 * box. The two buttons end the dialog with done(1) or done(2), and exec() reports that value.
 */
#include "app/web/new_version_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/shell/program_icon.h"
#include "app/string_table.h"
#include "app/view/dialog_units.h"
#include "core/web/update_answer.h"

namespace app {

NewVersionDialog::NewVersionDialog(int notice, QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      text_(new QPlainTextEdit(this)),
      download_(new QPushButton(QStringLiteral("下载最新版"), this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)) {
  setModal(true);
  setFont(dialogFont());
  setWindowTitle(QStringLiteral("Tivrano英语复读机 - 新版发布"));
  // The size never changes, so the hard-coded child geometries always fit.
  setFixedSize(duToPx(251), duToPx(113));

  auto* icon = new QLabel(this);
  icon->setPixmap(programIconPixmap(32));
  // The position is in dialog units, but the size is 32 pixels, matching the 32-pixel icon pixmap.
  icon->setGeometry(duToPx(8), duToPx(8), 32, 32);
  (new QLabel(QStringLiteral("新版发布"), this))->setGeometry(duRect(43, 10, 200, 10));

  // Only the value of UpdateNotice::Obsolete picks entry 137; any other notice gets entry 138.
  const bool obsolete = notice == static_cast<int>(core::UpdateNotice::Obsolete);
  text_->setPlainText(stringText(obsolete ? 137 : 138));
  text_->setReadOnly(true);
  // The scroll bar is always shown, so the text's width does not change when its length needs one.
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text_->setGeometry(duRect(43, 25, 200, 43));

  download_->setGeometry(duRect(116, 90, 50, 14));
  cancel_->setGeometry(duRect(189, 90, 50, 14));
  // As the default button with focus, download answers Enter with result 1.
  download_->setDefault(true);
  download_->setFocus();
  connect(download_, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(2); });
}

}  // namespace app

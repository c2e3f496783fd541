/*
 * Builds and runs the About box modally: an icon beside a column with the bold product title and
 * the deployment's notice and contact lines, with a right-aligned default OK button below. The
 * dialog sits on the stack and owns every widget and layout, so all of them are gone once exec
 * returns.
 */
#include "app/shell/about_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/deployment.h"
#include "app/shell/program_icon.h"
#include "app/string_table.h"
#include "app/view/dialog_units.h"

namespace app {

void showAboutBox(QWidget* parent) {
  QDialog box(parent, kDialogWindowFlags);
  box.setObjectName(QStringLiteral("aboutBox"));
  box.setWindowTitle(QStringLiteral("关于"));
  auto* outer = new QVBoxLayout(&box);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(&box);
  icon->setPixmap(programIconPixmap(32));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(stringText(kIdProductTitle), &box);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  texts->addWidget(title);
  const Deployment& d = deployment();
  // Empty groups are skipped together with their 6 px gap, and each line becomes its own
  // mouse-selectable label.
  for (const QStringList* lines : {&d.aboutNotice, &d.aboutContact}) {
    if (lines->isEmpty()) continue;
    texts->addSpacing(6);
    for (const QString& line : *lines) {
      auto* label = new QLabel(line, &box);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      texts->addWidget(label);
    }
  }
  row->addLayout(texts, 1);
  row->addSpacing(12);
  outer->addLayout(row);
  auto* ok = new QPushButton(QStringLiteral("确定"), &box);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  outer->addLayout(buttons);
  // The size is fixed at the preferred size widened to at least 300 px; for example, a hint of
  // 240×130 gives 300×130.
  box.setFixedSize(box.sizeHint().expandedTo(QSize(300, 0)));
  box.exec();
}

}  // namespace app

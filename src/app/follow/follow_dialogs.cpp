/*
 * Builds and runs two modal dialogs on the stack: a list for choosing a recording device, which
 * returns the chosen row or -1, and a read-only view of a device's properties. Both use the shared
 * dialog window flags and Chinese button captions. Their child widgets are parented to the dialog
 * and go with it when the function returns.
 */
#include "app/follow/follow_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/view/dialog_units.h"

namespace app {

int runDeviceChooser(QWidget* parent, const QStringList& names, int selected,
                     const std::function<void()>& rejectSound) {
  QDialog dialog(parent, kDialogWindowFlags);
  dialog.setObjectName(QStringLiteral("deviceChooser"));
  dialog.setWindowTitle(QStringLiteral("选择录音设备"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("deviceList"));
  list->addItems(names);
  // A selection outside the list leaves no row current, so OK at first only plays the reject
  // sound.
  if (selected >= 0 && selected < names.size()) list->setCurrentRow(selected);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  layout->addWidget(buttons);
  // The lambda captures locals by reference and runs only during exec below. It accepts only with
  // a current, selected row; otherwise it does not call accept, so the dialog stays open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (list->currentRow() < 0 || list->selectedItems().isEmpty()) {
      if (rejectSound) rejectSound();
      return;
    }
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double-click emits the button box's accepted signal, so it passes through the same check as
  // OK.
  QObject::connect(list, &QListWidget::itemDoubleClicked, buttons, &QDialogButtonBox::accepted);
  dialog.resize(320, 220);
  if (dialog.exec() != QDialog::Accepted) return -1;
  // The list is still alive after exec, because the dialog on the stack that owns it is still in
  // scope.
  return list->currentRow();
}

void runDeviceProperties(QWidget* parent, const QString& caption, const QString& text) {
  QDialog dialog(parent, kDialogWindowFlags);
  dialog.setObjectName(QStringLiteral("deviceProperties"));
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* view = new QPlainTextEdit(text, &dialog);
  view->setReadOnly(true);
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  dialog.resize(420, 260);
  // The offset is taken from the parent's top-level window, not from the parent widget.
  if (parent) dialog.move(parent->window()->geometry().topLeft() + QPoint(30, 30));
  dialog.exec();
}

}  // namespace app

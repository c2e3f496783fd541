// Standard dialogs speak Chinese whatever the system locale, and no dialog of
// the program has minimise, maximise or context-help buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/shell/about_dialog.h"
#include "app/shell/qt_chinese.h"
#include "app/shell/qt_ui_services.h"
#include "app/view/number_dialogs.h"
#include "shell_fixture.h"

namespace {

using namespace app;

// Runs `action` on the modal dialog as soon as one is up, then closes it.
void onModal(std::function<void(QWidget*)> action) {
  // Once the modal is handed over, the action runs first and the dialog is then closed with
  // done(0), so the opener's blocking exec returns and the test goes on; a modal that is not a
  // QDialog stays open.
  shell_test::whenModal([action](QWidget* modal) {
    action(modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
  });
}

QStringList buttonTexts(QWidget* w) {
  QStringList texts;
  // Only visible buttons with text count, so hidden or icon-only buttons do not enter the list.
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
    if (b->isVisible() && !b->text().isEmpty()) texts << b->text();
  }
  return texts;
}

class DialogFramesTest : public shell_test::ShellTest {};

TEST_F(DialogFramesTest, QtStandardTextsAreChinese) {
  ASSERT_TRUE(installQtChinese()) << "qtbase_zh_CN.qm not found";
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
  // Yes and No are checked by prefix, so anything the translation adds after the word does not
  // matter.
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));

  // The MP3 chooser: its own buttons and labels.
  QStringList chooserButtons;
  onModal([&](QWidget* chooser) { chooserButtons = buttonTexts(chooser); });
  QtUiServices services;
  // The chooser is closed with done(0), which rejects it, so no path comes back.
  EXPECT_TRUE(services.chooseMp3File().isEmpty());
  // filter keeps every text containing the word, so exactly one match means a single open button.
  EXPECT_TRUE(chooserButtons.filter(QStringLiteral("打开")).size() == 1) << chooserButtons.join(u',').toStdString();
  EXPECT_TRUE(chooserButtons.contains(QStringLiteral("取消"))) << chooserButtons.join(u',').toStdString();
}

TEST_F(DialogFramesTest, DialogsHaveOnlyTitleAndCloseBox) {
  QtUiServices services;
  const Qt::WindowFlags unwanted = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                   Qt::WindowContextHelpButtonHint;
  QStringList seen;
  auto check = [&](QWidget* dialog) {
    const Qt::WindowFlags flags = dialog->windowFlags();
    // The class name is recorded so that the count at the end proves every opener really raised a
    // modal.
    seen << dialog->metaObject()->className();
    EXPECT_FALSE(flags & unwanted) << dialog->metaObject()->className() << " " << std::hex
                                   << flags.toInt();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << dialog->metaObject()->className();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << dialog->metaObject()->className();
  };
  const std::vector<std::function<void()>> openers = {
      [&] { services.showMessage("t", "x", MessageIcon::Error, false); },
      [&] { services.showMessage("t", "x", MessageIcon::Question, true); },
      [&] { services.chooseMp3File(); },
      [&] { showAboutBox(nullptr); },
      [&] { RepeatCountDialog(3).exec(); },
      [&] { OffsetDialog(100).exec(); },
  };
  for (const auto& open : openers) {
    // The handler must be set before open() runs, because open() blocks in the dialog's own loop
    // until it is closed.
    onModal(check);
    open();
  }
  // An opener that showed no modal leaves seen one short, and the joined names show which ones
  // came up.
  EXPECT_EQ(seen.size(), static_cast<qsizetype>(openers.size())) << seen.join(u',').toStdString();
}

}  // namespace

/*
 * Implements UiServices with Qt for the running program. Dialogs are parented to parent_, a
 * QPointer that is null until setDialogParent and again after that window is destroyed. A single
 * precise QTimer calls the one current tick callback. Posted tasks run through a queued invocation
 * on this object. Yes/no questions use QuestionBox, which can only be answered by its buttons.
 */
#include "app/shell/qt_ui_services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/shell/program_dir.h"
#include "app/shell/busy_wait.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/repair_dialog.h"
#include "app/view/dialog_units.h"
#include "app/web/new_version_dialog.h"
#include "media/error_sound.h"

namespace app {

namespace {

// A yes/no question has no way out but its two buttons: Esc and the close box
// do nothing, so that a question such as whether to save edits is never
// answered by accident.
class QuestionBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  // Esc is swallowed here instead of reaching QMessageBox, which would otherwise treat it as an
  // answer.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // No clicked button means the close box or the system closed the box, not an answer.
    if (!clickedButton()) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }
};

// Maps the program's icon kinds one to one; a value outside the enum gives no icon.
QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QtUiServices::QtUiServices() {
  // A precise timer keeps the playback tick close to its period.
  ticker_.setTimerType(Qt::PreciseTimer);
  connect(&ticker_, &QTimer::timeout, this, [this] {
    // Held: the tick may stop (and so clear) the ticker while it runs.
    if (const auto tick = onTick_) (*tick)();
  });
}

Answer QtUiServices::showMessage(const QString& caption, const QString& text, MessageIcon icon,
                                 bool yesNo) {
  QString body = text;
  // Windows line ends become single line breaks in the box.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (yesNo) {
    QuestionBox box(qtIcon(icon), caption, body, QMessageBox::NoButton, parent_, kDialogWindowFlags);
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    // Yes is the default, so Enter answers yes.
    box.setDefaultButton(yes);
    box.exec();
    // The result of exec is not used: only a click on Yes counts as Yes, anything else as No.
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
  }
  QMessageBox box(qtIcon(icon), caption, body, QMessageBox::NoButton, parent_, kDialogWindowFlags);
  QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  // Esc and the close box also count as OK, so this branch returns Ok whatever happens.
  box.setEscapeButton(ok);
  box.exec();
  return Answer::Ok;
}

void QtUiServices::runWithProgress(const QString& label, const ProgressWork& work) {
  runProgressDialog(parent_, label, work);
}

void QtUiServices::runBusy(const std::function<void()>& work) { runBusyWait(work); }

QString QtUiServices::chooseMp3File() {
  // The filter lists both letter cases for case-sensitive file systems.
  QFileDialog chooser(parent_, QString(), QString(), QStringLiteral("MP3 Files (*.mp3 *.MP3)"));
  chooser.setWindowFlags(kDialogWindowFlags);
  chooser.setObjectName(QStringLiteral("mp3Chooser"));
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  // Cancelling, or a dialog that returns no file, yields an empty string.
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
  return chooser.selectedFiles().first();
}

QString QtUiServices::chooseFolder(const QString& title, const QString& startFolder) {
  // Owned by the dialog that asks (a modal dialog over the main window).
  QWidget* owner = QApplication::activeModalWidget();
  return QFileDialog::getExistingDirectory(owner ? owner : parent_.data(), title, startFolder,
                                           QFileDialog::ShowDirsOnly);
}

void QtUiServices::runRepairDialog(const QString& program, const QStringList& arguments) {
  RepairDialog dialog(program, arguments, parent_);
  dialog.exec();
}

void QtUiServices::playErrorSound() {
  const QString path = QDir(besideFilesDir()).filePath(QStringLiteral("chord.wav"));
  media::playErrorSoundAsync(std::filesystem::path(path.toStdString()));
}

void QtUiServices::openUrl(const QString& url) {
  // A blank or whitespace-only URL opens nothing.
  if (url.trimmed().isEmpty()) return;
  QDesktopServices::openUrl(QUrl(url));
}

void QtUiServices::openInTextEditor(const QString& path) {
  if (path.isEmpty()) return;
  // Opened with the desktop's default handler for the file's type.
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtUiServices::startTicker(int periodMs, std::function<void()> onTick) {
  // Replaces any earlier callback; calling start again restarts the timer with the new period.
  onTick_ = std::make_shared<const std::function<void()>>(std::move(onTick));
  ticker_.start(periodMs);
}

void QtUiServices::stopTicker() {
  ticker_.stop();
  // Cleared after stopping, so no tick can run with a stale callback.
  onTick_ = nullptr;
}

void QtUiServices::postToUiThread(std::function<void()> task) {
  // Queued, so the task runs later in the event loop of the thread this object belongs to,
  // whichever thread posts it.
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

int QtUiServices::runNewVersionDialog(int notice) {
  NewVersionDialog dialog(notice, parent_);
  // Returns the dialog's exec result code unchanged.
  return dialog.exec();
}

}  // namespace app

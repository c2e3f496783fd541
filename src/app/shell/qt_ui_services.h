#pragma once
// UiServices for the running program: Qt message boxes, the file chooser, the
// repair dialog, the error sound, the desktop's default handlers and a QTimer
// for the playback tick.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/ui_services.h"

class QWidget;

namespace app {

class QtUiServices : public QObject, public UiServices {
  Q_OBJECT
 public:
  QtUiServices();

  // The window that owns the dialogs (the main window once it exists).
  void setDialogParent(QWidget* parent) { parent_ = parent; }

  Answer showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool yesNo) override;
  QString chooseMp3File() override;
  QString chooseFolder(const QString& title, const QString& startFolder) override;
  void runRepairDialog(const QString& program, const QStringList& arguments) override;
  void playErrorSound() override;
  void openUrl(const QString& url) override;
  void openInTextEditor(const QString& path) override;
  void startTicker(int periodMs, std::function<void()> onTick) override;
  void stopTicker() override;
  void postToUiThread(std::function<void()> task) override;
  int runNewVersionDialog(int notice) override;
  void runWithProgress(const QString& label, const ProgressWork& work) override;
  void runBusy(const std::function<void()>& work) override;

 private:
  QPointer<QWidget> parent_;
  QTimer ticker_;
  // Shared so that a tick holds it without copying the function a hundred
  // times a second.
  std::shared_ptr<const std::function<void()>> onTick_;
};

}  // namespace app

#pragma once
// The modal dialog shown while the MP3 repair program runs: a caption, a
// centred text and an animation. It starts the program (argument list, no
// shell), looks at it every 200 ms and closes itself when the program has
// ended or could not start. The user cannot cancel it.

#include <QDialog>
#include <QProcess>
#include <QTimer>

namespace app {

class BusyAnimation;

class RepairDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPollMs = 200;

  RepairDialog(const QString& program, const QStringList& arguments, QWidget* parent = nullptr);
  ~RepairDialog() override;

  bool finished() const { return finished_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void poll();

  QString program_;
  QStringList arguments_;
  QProcess process_;
  QTimer pollTimer_;
  BusyAnimation* animation_ = nullptr;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace app

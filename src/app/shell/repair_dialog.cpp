/*
 * Runs the repair program under a modal dialog that the user cannot dismiss. The process starts on
 * the first show. A timer polls its state every kPollMs, and once it is no longer running the
 * dialog ends itself with done(0). Escape, the close event and reject are refused until finished_
 * is set, so poll is the only way out. BusyAnimation lights one dot of eight in turn every 120 ms.
 */
#include "app/shell/repair_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

// A row of dots, one of them lit in turn, while the repair runs.
class BusyAnimation : public QWidget {
 public:
  explicit BusyAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(120, 16);
    timer_.setInterval(120);
    connect(&timer_, &QTimer::timeout, this, [this] {
      // The step wraps from 7 back to 0, so one dot is lit at a time.
      step_ = (step_ + 1) % kDots;
      update();
    });
  }
  void start() { timer_.start(); }
  void stop() { timer_.stop(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The width is split into eight equal cells, with one dot at the centre of each: 120 / 8 = 15
    // px, so the centres lie at 7.5, 22.5 and so on.
    const qreal gap = width() / static_cast<qreal>(kDots);
    for (int i = 0; i < kDots; ++i) {
      p.setBrush(i == step_ ? QColor(40, 110, 210) : QColor(190, 200, 215));
      p.drawEllipse(QPointF(gap * (i + 0.5), height() / 2.0), 4.5, 4.5);
    }
  }

 private:
  static constexpr int kDots = 8;
  QTimer timer_;
  int step_ = 0;
};

RepairDialog::RepairDialog(const QString& program, const QStringList& arguments, QWidget* parent)
    : QDialog(parent), program_(program), arguments_(arguments) {
  setObjectName(QStringLiteral("repairDialog"));
  setWindowTitle(QStringLiteral("正在修复mp3文件…"));
  // Keeps the title bar but removes the close and help buttons.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                 ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("正在修复mp3文件…"), this);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  animation_ = new BusyAnimation(this);
  layout->addWidget(animation_, 0, Qt::AlignHCenter);
  setFixedSize(300, 100);
  pollTimer_.setInterval(kPollMs);
  connect(&pollTimer_, &QTimer::timeout, this, &RepairDialog::poll);
  // The program's errors are forwarded to this program's stderr; its standard output is discarded.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
}

RepairDialog::~RepairDialog() {
  // The dialog only closes once the program has ended; wait for a program
  // that is still running only if the dialog is destroyed another way.
  if (process_.state() != QProcess::NotRunning) process_.waitForFinished(-1);
}

void RepairDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; started_ makes sure the process is started only once.
  if (started_) return;
  started_ = true;
  animation_->start();
  // A program that fails to start is NotRunning at the first poll, so the dialog still closes.
  process_.start(program_, arguments_);
  pollTimer_.start();
}

void RepairDialog::poll() {
  // Guards against a second done() if a timeout was already queued.
  if (finished_) return;
  if (process_.state() != QProcess::NotRunning) return;
  animation_->stop();
  finished_ = true;
  pollTimer_.stop();
  done(0);
}

void RepairDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // no way out while the repair runs
    return;
  }
  QDialog::keyPressEvent(event);
}

void RepairDialog::closeEvent(QCloseEvent* event) {
  if (!finished_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void RepairDialog::reject() {
  // Reject while the repair runs is dropped, so Esc and other reject paths do nothing.
  if (finished_) QDialog::reject();
}

}  // namespace app

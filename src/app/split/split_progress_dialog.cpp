/*
 * Drives a SplitRunner from a modal dialog. The first show starts the animation and a 100 ms
 * timer; each tick polls the runner and refreshes the piece counter until the runner leaves
 * Running. Both poll and reject go through stopWork, which sets finished_ so that neither one runs
 * its ending twice, and both then end the dialog with done.
 */
#include "app/split/split_progress_dialog.h"

#include <QLabel>
#include <QPushButton>

#include "app/split/cutting_animation.h"
#include "app/string_table.h"
#include "app/ui_services.h"
#include "app/view/dialog_units.h"

namespace app {

SplitProgressDialog::SplitProgressDialog(UiServices& ui, std::unique_ptr<SplitRunner> runner,
                                         QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      ui_(ui),
      runner_(std::move(runner)) {
  setObjectName(QStringLiteral("splitProgressDialog"));
  setModal(true);
  setFont(dialogFont());
  setWindowTitle(QStringLiteral("按句切割中…"));
  setFixedSize(duToPx(170), duToPx(92));

  animation_ = new CuttingAnimation(this);
  animation_->setObjectName(QStringLiteral("animation"));
  animation_->move((width() - animation_->width()) / 2, duToPx(8));
  auto* busy = new QLabel(QStringLiteral("按句切割中…"), this);
  busy->setGeometry(duRect(15, 40, 80, 10));
  progress_ = new QLabel(runner_->progressText(), this);
  progress_->setObjectName(QStringLiteral("progressText"));
  progress_->setGeometry(duRect(95, 40, 60, 10));
  progress_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* stop = new QPushButton(QStringLiteral("终止"), this);
  stop->setObjectName(QStringLiteral("stopButton"));
  stop->setGeometry(duRect(60, 64, 50, 15));
  connect(stop, &QPushButton::clicked, this, &SplitProgressDialog::reject);

  pollTimer_.setInterval(kPollMs);
  connect(&pollTimer_, &QTimer::timeout, this, &SplitProgressDialog::poll);
}

SplitProgressDialog::~SplitProgressDialog() = default;

void SplitProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // This guard keeps a hidden and re-shown dialog from restarting the timer and the animation.
  if (started_) return;
  started_ = true;
  animation_->start();
  pollTimer_.start();
}

void SplitProgressDialog::poll() {
  if (finished_) return;
  const SplitRunner::State state = runner_->poll();
  progress_->setText(runner_->progressText());
  if (state == SplitRunner::State::Running) return;
  // Done before the message box opens, which runs its own event loop, so no later tick re-enters
  // poll or reaches the runner again.
  stopWork();
  bool isError = false;
  const QString message = runner_->endMessage(&isError);
  if (!message.isEmpty()) {
    ui_.showMessage(stringText(kIdProductTitle), message,
                    isError ? MessageIcon::Error : MessageIcon::Information, false);
  }
  done(0);
}

void SplitProgressDialog::stopWork() {
  finished_ = true;
  pollTimer_.stop();
  animation_->stop();
}

void SplitProgressDialog::reject() {
  // After the end, a close only closes the dialog; the runner is not stopped or asked for a
  // message again.
  if (finished_) {
    QDialog::reject();
    return;
  }
  // The runner is stopped first so its state leaves Running; a stopped run with no failures then
  // has an empty end message.
  runner_->stop();
  stopWork();
  // Failures before the stop are still reported; a plain stop says nothing.
  bool isError = false;
  const QString message = runner_->endMessage(&isError);
  if (!message.isEmpty() && isError) {
    ui_.showMessage(stringText(kIdProductTitle), message, MessageIcon::Error, false);
  }
  done(2);
}

}  // namespace app

/*
 * Runs work on a std::thread while a local QEventLoop keeps the interface responsive. The worker
 * and the UI thread share only the three atomics; a 50 ms timer copies the progress into the
 * dialog and quits the loop once done is set. Everything lives on this function's stack, and the
 * worker is joined before returning, so its references stay valid.
 */
#include "app/shell/progress_dialog.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "app/view/dialog_units.h"

namespace app {

void runProgressDialog(QWidget* parent, const QString& label, const UiServices::ProgressWork& work) {
  std::atomic<bool> cancel{false};
  std::atomic<int> permille{0};
  std::atomic<bool> done{false};

  // The range 0 to 1000 means the bar counts in thousandths of the work.
  QProgressDialog dialog(label, QStringLiteral("取消"), 0, 1000, parent, kDialogWindowFlags);
  dialog.setObjectName(QStringLiteral("progressDialog"));
  dialog.setWindowTitle(QStringLiteral("请稍候"));
  dialog.setWindowModality(Qt::WindowModal);
  // Neither reaching 1000 nor cancelling closes or resets the dialog; it stays until the work
  // ends.
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  dialog.setMinimumDuration(0);
  dialog.setMinimumWidth(360);
  QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
    cancel.store(true);
    dialog.setLabelText(QStringLiteral("正在取消…"));
    dialog.show();  // stays up until the work has ended
  });
  dialog.setValue(0);
  dialog.show();

  QEventLoop loop;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // After a cancel the bar stops moving, so the "正在取消…" text is what stays visible.
    if (!cancel.load()) dialog.setValue(permille.load());
    if (done.load()) loop.quit();
  });
  std::thread worker([&] {
    // The share is clamped to [0, 1] and rounded to thousandths; for example, 0.4567 gives 457.
    work([&](double share) { permille.store(static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * 1000))); },
         cancel);
    done.store(true);
  });
  poll.start();
  loop.exec();
  // Reached only after done was set, so the join does not block the UI for long.
  worker.join();
  dialog.hide();
}

}  // namespace app

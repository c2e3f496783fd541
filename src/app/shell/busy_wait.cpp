#include "app/shell/busy_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <thread>

namespace app {

void runBusyWait(const std::function<void()>& work) {
  QEventLoop loop;
  std::atomic<bool> done{false};
  QApplication::setOverrideCursor(Qt::BusyCursor);
  std::thread worker([&] {
    work();
    done.store(true);
    // Queued: runs in the loop below, also when the loop had not started yet.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  while (!done.load()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  worker.join();
  QApplication::restoreOverrideCursor();
}

}  // namespace app

#include "app/shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

namespace app {

void holdInstanceLock() {
  static bool held = false;
  if (held) return;
  held = true;
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  const QByteArray path = QDir(dir).filePath(QStringLiteral("TivranoRepeaterMutex")).toLocal8Bit();
  // A shared lock on purpose: every instance takes it and none waits. The
  // descriptor stays open (and the lock held) for the life of the process.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::flock(fd, LOCK_SH | LOCK_NB);
}

}  // namespace app

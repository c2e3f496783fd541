#include "app/shell/program_dir.h"

#include <QCoreApplication>

namespace app {

namespace {
QString& overrideDir() {
  static QString dir;
  return dir;
}
}  // namespace

QString programDir() {
  if (!overrideDir().isEmpty()) return overrideDir();
  return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString& dir) { overrideDir() = dir; }

}  // namespace app

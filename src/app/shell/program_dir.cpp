/*
 * Gives the program's folder, which tests may override through a function-local static, and
 * derives the folder of the files kept beside the program: either the installed share folder or
 * the program folder itself.
 */
#include "app/shell/program_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/shell/command_line.h"

namespace app {

namespace {
QString& overrideDir() {
  // Initialised on first use; an empty string means no override.
  static QString dir;
  return dir;
}
}  // namespace

QString programDir() {
  if (!overrideDir().isEmpty()) return overrideDir();
  return QCoreApplication::applicationDirPath();
}

void setProgramDir(const QString& dir) { overrideDir() = dir; }

QString besideFilesDir(const QString& programFolder) {
  const QString shared = QDir::cleanPath(QDir(programFolder).filePath(
      QStringLiteral("../share/") + QString::fromLatin1(core::kProgramName)));
  // The share folder is used only when it exists as a directory.
  return QFileInfo(shared).isDir() ? shared : programFolder;
}

QString besideFilesDir() { return besideFilesDir(programDir()); }

}  // namespace app

/*
 * Makes Chinese the default locale and installs Qt's own translation from the first folder that
 * has it, trying Qt's translations folder before the one beside the program.
 */
#include "app/shell/qt_chinese.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/shell/program_dir.h"

namespace app {

bool installQtChinese() {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // Numbers, dates and the file chooser's columns as a Chinese system shows them.
  QLocale::setDefault(chinese);
  // Parented to the application, so an installed translator lives as long as the application does.
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QDir(programDir()).filePath(QStringLiteral("translations"))};
  for (const QString& folder : folders) {
    // QTranslator builds the file names from "qtbase", "_" and the locale's UI languages, for
    // example qtbase_zh_CN.qm.
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
  }
  // Found in no folder: the translator is freed, but the default locale stays Chinese.
  delete translator;
  return false;
}

}  // namespace app

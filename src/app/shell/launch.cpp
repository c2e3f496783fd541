/*
 * Splits command-line handling around start-up. Print options are answered from raw argv, the file
 * argument is read from what QApplication left, and startProgram opens that file once the event
 * loop runs. Each step parses through core::parseCommandLine.
 */
#include "app/shell/launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/shell/main_window.h"
#include "core/shell/command_line.h"

namespace app {

int answerPrintOptions(int argc, char** argv) {
  // argv[0], the program's name, is skipped, and an argc of 0 gives an empty list.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const core::CommandLine line = core::parseCommandLine(args);
  std::string text;
  if (line.action == core::CommandLine::Action::Help) text = core::usageText();
  else if (line.action == core::CommandLine::Action::Version) text = core::versionText();
  else return -1;
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  return 0;
}

std::optional<QString> fileFromArguments() {
  const QStringList arguments = QCoreApplication::arguments();
  std::vector<std::string> args;
  // Index 0 holds the program's name.
  for (qsizetype i = 1; i < arguments.size(); ++i) args.push_back(arguments[i].toStdString());
  const core::CommandLine line = core::parseCommandLine(args);
  if (line.action == core::CommandLine::Action::BadUsage) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", core::kProgramName,
                 line.problem.c_str(), core::kProgramName);
    return std::nullopt;
  }
  return QString::fromStdString(line.file);
}

std::unique_ptr<MainWindow> startProgram(AppState& state, const StartupChecks& checks,
                                         const QString& file) {
  std::unique_ptr<MainWindow> window = initProgram(state, checks);
  if (window && !file.isEmpty()) {
    // Made absolute now: the current folder is the one the user started in.
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // Capturing state by reference requires it to outlive the window. The timer is tied to the
    // window, so the call is dropped if the window is gone first.
    QTimer::singleShot(0, window.get(), [&state, path] { state.openFile(path); });
  }
  return window;
}

}  // namespace app

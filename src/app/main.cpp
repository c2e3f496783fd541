// Entry point: one AppState for the life of the program, the start-up, the
// event loop. Its one argument is an MP3 to open at start; --help and
// --version print and end before any window system is needed.
#include <QApplication>
#include <clocale>

#include "app/app_state.h"
#include "app/shell/launch.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_chinese.h"
#include "app/shell/qt_ui_services.h"
#include "app/shell/startup.h"
#include "app/shell/termination_signals.h"
#include "app/split/split_runner.h"

namespace {

// Longest wait at exit for the splitting program to complete a piece of a
// split that was stopped just before (a piece takes it well under a second).
constexpr int kPieceWaitMs = 10000;

}  // namespace

int main(int argc, char** argv) {
  if (const int code = app::answerPrintOptions(argc, argv); code >= 0) return code;
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "");
  app::installQtChinese();
  const std::optional<QString> file = app::fileFromArguments();
  if (!file) return 2;
  app::QtUiServices ui;
  app::AppState state(ui);
  // SIGTERM, SIGHUP and SIGINT end the program as the end of the desktop
  // session does, asking nothing; the event loop ends (also one of a modal
  // dialog) without the window's close, which would ask about edits.
  app::TerminationSignals terminationSignals([&state](int) {
    state.onEndSession();
    QCoreApplication::exit(0);
  });
  std::unique_ptr<app::MainWindow> window =
      app::startProgram(state, app::systemStartupChecks(), *file);
  if (!window) return 0;
  application.exec();
  window.reset();
  app::SplitRunner::finishStoppedPieces(kPieceWaitMs);
  return 0;
}

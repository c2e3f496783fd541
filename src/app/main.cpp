// Entry point: one AppState for the life of the program, the start-up, the
// event loop. Takes no command-line arguments of its own.
#include <QApplication>
#include <clocale>

#include "app/app_state.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_ui_services.h"
#include "app/shell/startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "");
  app::QtUiServices ui;
  app::AppState state(ui);
  std::unique_ptr<app::MainWindow> window = app::initProgram(state, app::systemStartupChecks());
  if (!window) return 0;
  application.exec();
  window.reset();
  return 0;
}

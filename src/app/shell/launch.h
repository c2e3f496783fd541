#pragma once
// The program's command line around the start-up: --help and --version are
// answered before any window system is needed; a file named on the command
// line is opened once the main window stands, as the "open" command would.

#include <QString>
#include <memory>
#include <optional>

#include "app/shell/startup.h"

namespace app {

// Before QApplication exists: prints the help or the version to stdout and
// returns 0 when `argv` asks for either; otherwise -1 (go on).
int answerPrintOptions(int argc, char** argv);

// After QApplication has taken its own options: the file to open at start
// (empty: none). Prints what is wrong to stderr and returns nothing when the
// arguments are not understood; the program then ends with exit code 2.
std::optional<QString> fileFromArguments();

// initProgram, then, when the program may run and `file` is not empty, opens
// `file` (relative to the current folder) through AppState::openFile as soon
// as the event loop runs, with the same messages as opening it from the menu.
std::unique_ptr<MainWindow> startProgram(AppState& state, const StartupChecks& checks,
                                         const QString& file);

}  // namespace app

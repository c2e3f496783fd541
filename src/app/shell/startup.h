#pragma once
// Start-up of the program: lock, settings, main window with its panes and
// status bar, the checks for the companion programs and the audio
// components. The checks are passed in so that tests can choose their result.

#include <functional>
#include <memory>

namespace app {

class AppState;
class MainWindow;

struct StartupChecks {
  std::function<int()> requiredFiles;    // 1: the companion programs are there
  std::function<int()> audioComponents;  // 1 all there, -1 decoder or parser missing, 0 other
};

// Looks beside the program, then on PATH, and asks the media layer.
StartupChecks systemStartupChecks();

// Builds and shows the main window for `state` and runs the checks. Returns
// the window when the program may run its event loop. After a failed check it
// shows the one fatal message, shuts down (saving the settings), and returns
// null: the program ends.
std::unique_ptr<MainWindow> initProgram(AppState& state, const StartupChecks& checks);

}  // namespace app

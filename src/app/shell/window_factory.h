#pragma once
// The one place where the panes of the content pane and the program's other
// windows are made. Each function builds its window as a child of `parent`,
// registers it in state.views where it is one of the views there, and returns
// it. Until a pane has its real widget, a plain widget of the right look
// stands in its place.

#include <functional>

class QWidget;

namespace app {

class AppState;

QWidget* createControlPanel(AppState& state, QWidget* parent);   // 85 px high
QWidget* createHintPanel(AppState& state, QWidget* parent);      // 26 px high
QWidget* createSentencePanel(AppState& state, QWidget* parent);  // 160 px high
QWidget* createListPane(AppState& state, QWidget* parent);       // takes the rest

// The embedded page inside the control panel; null while there is none.
QWidget* createHtmlHost(AppState& state, QWidget* controlPanel);

// The follow-read window: a top-level window owned by `owner`, and the
// handler of its key commands (table 168, and 32858 to leave it). The window
// is deleted when it closes (it re-enables its owner then). `window` is null
// when it cannot be made.
struct FollowWindowHandle {
  QWidget* window = nullptr;
  std::function<void(int command)> command;
};
FollowWindowHandle createFollowWindow(AppState& state, QWidget* owner);

// The modal split dialog (app/split); returns when it closes.
void runSplitDialog(AppState& state, QWidget* parent);

}  // namespace app

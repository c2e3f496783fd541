/*
 * Watches every key press in the application and turns the plain keys of two fixed tables into
 * command numbers. It calls the main window's handler or, while a follow-read window is set and
 * visible, only that window's handler. A routed key is consumed, and anything else, including keys
 * pressed in other windows, passes on untouched. The follow-read window is held through QPointer,
 * so once it is destroyed routing falls back to the main table.
 */
#include "app/shell/key_router.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

#include "app/shell/command_ids.h"

namespace app {

namespace {

// Only the keypad flag is ignored: Down on the keypad maps like the arrow key, but Shift+Down
// gives no command.
bool plainKey(Qt::KeyboardModifiers modifiers) {
  return (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

KeyRouter::KeyRouter(QWidget* mainWindow, CommandHandler mainCommand, QObject* parent)
    : QObject(parent), mainWindow_(mainWindow), mainCommand_(std::move(mainCommand)) {
  qApp->installEventFilter(this);
}

KeyRouter::~KeyRouter() {
  // qApp may already be gone when the router outlives the application object.
  if (qApp) qApp->removeEventFilter(this);
}

void KeyRouter::setFollowWindow(QWidget* followWindow, CommandHandler followCommand) {
  followWindow_ = followWindow;
  followCommand_ = std::move(followCommand);
}

int KeyRouter::mainCommandOf(int key, Qt::KeyboardModifiers modifiers) {
  if (!plainKey(modifiers)) return 0;
  switch (key) {
    case Qt::Key_Down: return cmd::kPlayPause;
    case Qt::Key_Up: return cmd::kRepeatSentence;
    case Qt::Key_Left: return cmd::kPreviousSentence;
    case Qt::Key_Right: return cmd::kNextSentence;
    case Qt::Key_PageUp: return cmd::kPageUp;
    case Qt::Key_PageDown: return cmd::kPageDown;
    case Qt::Key_Home: return cmd::kFirstSentence;
    case Qt::Key_End: return cmd::kLastSentence;
    case Qt::Key_F4: return cmd::kStop;
    case Qt::Key_Tab: return cmd::kFollowRead;
    case Qt::Key_F7: return cmd::kLrcFromPauses;
    case Qt::Key_F5: return cmd::kSpeedSlower;
    case Qt::Key_F6: return cmd::kSpeedFaster;
    case Qt::Key_F8: return cmd::kPauseNext;
    default: return 0;
  }
}

int KeyRouter::followCommandOf(int key, Qt::KeyboardModifiers modifiers) {
  if (!plainKey(modifiers)) return 0;
  switch (key) {
    case Qt::Key_Down: return cmd::kFollowRecord;
    case Qt::Key_Up: return cmd::kFollowPlayReference;
    case Qt::Key_Left: return cmd::kFollowPrevious;
    case Qt::Key_Right: return cmd::kFollowNext;
    case Qt::Key_Tab: return cmd::kFollowPlayRecording;
    case Qt::Key_Escape: return cmd::kFollowLeave;
    default: return 0;
  }
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // Key events pass the filter once for the window handle and once for the
  // widget; only the widget delivery is routed.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  // The menu bar in keyboard mode (after Alt) moves between menus with the
  // arrow keys itself.
  if (qobject_cast<QMenuBar*>(widget)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  QWidget* window = widget->window();

  if (followWindow_ && followWindow_->isVisible()) {
    // While the follow-read window shows, presses in the main window are not routed at all and
    // reach their widgets.
    if (window != followWindow_) return false;
    const int command = followCommandOf(key->key(), key->modifiers());
    // A key outside the table, or a missing handler, lets the focused widget have the key.
    if (command == 0 || !followCommand_) return false;
    followCommand_(command);
    return true;
  }
  // Presses in dialogs or other top-level windows fall through.
  if (!mainWindow_ || window != mainWindow_) return false;
  const int command = mainCommandOf(key->key(), key->modifiers());
  if (command == 0 || !mainCommand_) return false;
  mainCommand_(command);
  return true;
}

}  // namespace app

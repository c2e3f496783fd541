#pragma once
// Routes the program's keys to its commands whichever child has the focus,
// before the focused widget sees them: table 109 for the main window, and
// while the follow-read window exists only table 168 for that window.
// Installed as an application-wide event filter; a key of the table never
// reaches the focused widget as a key press.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace app {

class KeyRouter : public QObject {
  Q_OBJECT
 public:
  using CommandHandler = std::function<void(int command)>;

  // Handles keys of table 109 pressed in `mainWindow` or any of its children.
  KeyRouter(QWidget* mainWindow, CommandHandler mainCommand, QObject* parent = nullptr);
  ~KeyRouter() override;

  // While `followWindow` is set and shown (not destroyed, not hidden) only
  // table 168 works, for that window and its children; table 109 is off.
  void setFollowWindow(QWidget* followWindow, CommandHandler followCommand);

  // The command of a key in table 109 or 168 without modifiers (keypad keys
  // count as the same keys); 0 for any other key.
  static int mainCommandOf(int key, Qt::KeyboardModifiers modifiers);
  static int followCommandOf(int key, Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> mainWindow_;
  CommandHandler mainCommand_;
  QPointer<QWidget> followWindow_;
  CommandHandler followCommand_;
};

}  // namespace app

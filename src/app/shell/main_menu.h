#pragma once
// Menu 109 of the main window: "操作", "资料", "工具" and "帮助". Every item
// carries its command number; the items of the first popup get their texts,
// enabled states and radio marks from AppState each time it opens.

#include <QMap>
#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace app {

class AppState;

class MainMenu : public QObject {
  Q_OBJECT
 public:
  // Fills `bar`; triggered items come out through commandTriggered.
  MainMenu(AppState& state, QMenuBar* bar);

  // Texts, enabled states and radio marks of the first popup from AppState.
  void updateMenu();

  QMenu* operationMenu() const { return operation_; }
  // The item of `command`; for the tool entries (all 32847) the first.
  QAction* action(int command) const { return actions_.value(command); }

 signals:
  void commandTriggered(int command);

 private:
  QAction* addItem(QMenu* menu, int command, const QString& text);
  void addPracticeMenus(QMenu* op);

  AppState& state_;
  QMenu* operation_ = nullptr;
  QMap<int, QAction*> actions_;
};

}  // namespace app

#pragma once
// The main window: menu 109, the content pane above the four-part status bar,
// the program's keys, dropped files, and the command table that turns menu
// items and keys into AppState operations.

#include <QMainWindow>

#include <QPointer>

#include "app/shell/window_factory.h"
#include "app/ui_services.h"

namespace app {

class AppState;
class ContentPane;
class KeyRouter;
class MainMenu;
class StatusBar;

class MainWindow : public QMainWindow, public MainWindowView {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 525;
  static constexpr int kMinHeight = 480;

  explicit MainWindow(AppState& state);
  ~MainWindow() override;

  // MainWindowView
  void setTitle(const QString& title) override;
  void setTopMost(bool on) override;

  // Runs the operation of a menu or key command; unknown numbers are ignored.
  void command(int id);

  // While `follow` exists only its keys work, and exiting first sends it
  // the command that leaves it.
  void setFollowWindow(const FollowWindowHandle& follow);

  ContentPane* contentPane() const { return contentPane_; }
  StatusBar* statusBarView() const { return statusBar_; }
  MainMenu* mainMenu() const { return menu_; }
  KeyRouter* keyRouter() const { return keyRouter_; }

 signals:
  // Emitted for every command before it runs (menu, keys, notices).
  void commandReceived(int id);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void practiceCommand(int id);

  AppState& state_;
  ContentPane* contentPane_ = nullptr;
  StatusBar* statusBar_ = nullptr;
  MainMenu* menu_ = nullptr;
  KeyRouter* keyRouter_ = nullptr;
  QPointer<QWidget> followWindow_;
  std::function<void(int)> followCommand_;
};

}  // namespace app

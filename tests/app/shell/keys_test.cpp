// The program's keys reach the main window's commands whichever child has
// the focus, never reach the focused widget, and switch to the follow-read
// window's keys while that window exists.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "app/shell/command_ids.h"
#include "app/shell/content_pane.h"
#include "app/shell/key_router.h"
#include "app/shell/main_window.h"
#include "shell_fixture.h"

namespace {

using namespace app;

class KeysTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    state_ = std::make_unique<AppState>(ui_);
    window_ = std::make_unique<MainWindow>(*state_);
    // A real list with rows inside the list pane, so that a key reaching it
    // would move its current row.
    list_ = new QListWidget(window_->contentPane()->listPane());
    list_->addItems({"one", "two", "three", "four", "five", "six", "seven"});
    list_->setCurrentRow(3);
    window_->show();
    list_->setFocus();
  }

  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  QListWidget* list_ = nullptr;
};

struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int command;  // 0: not a key of the table
};

TEST_F(KeysTest, TableKeysReachTheMainWindowAndNeverTheFocusedList) {
  const KeyCase cases[] = {
      {Qt::Key_Down, Qt::NoModifier, cmd::kPlayPause},
      {Qt::Key_Up, Qt::NoModifier, cmd::kRepeatSentence},
      {Qt::Key_Left, Qt::NoModifier, cmd::kPreviousSentence},
      {Qt::Key_Right, Qt::NoModifier, cmd::kNextSentence},
      {Qt::Key_PageUp, Qt::NoModifier, cmd::kPageUp},
      {Qt::Key_PageDown, Qt::NoModifier, cmd::kPageDown},
      {Qt::Key_Home, Qt::NoModifier, cmd::kFirstSentence},
      {Qt::Key_End, Qt::NoModifier, cmd::kLastSentence},
      {Qt::Key_F4, Qt::NoModifier, cmd::kStop},
      {Qt::Key_Tab, Qt::NoModifier, cmd::kFollowRead},
      {Qt::Key_F7, Qt::NoModifier, cmd::kLrcFromPauses},
      {Qt::Key_F5, Qt::NoModifier, cmd::kSpeedSlower},
      {Qt::Key_F6, Qt::NoModifier, cmd::kSpeedFaster},
      {Qt::Key_F8, Qt::NoModifier, cmd::kPauseNext},
      {Qt::Key_F5, Qt::ControlModifier, 0},
      {Qt::Key_Down, Qt::KeypadModifier, cmd::kPlayPause},  // the keypad's arrows too
      {Qt::Key_Down, Qt::ShiftModifier, 0},                 // keys with modifiers are not in the table
      {Qt::Key_F4, Qt::AltModifier, 0},
      {Qt::Key_Escape, Qt::NoModifier, 0},                  // a key of the follow-read table only
  };
  for (const auto& c : cases) {
    QSignalSpy commands(window_.get(), &MainWindow::commandReceived);
    list_->setCurrentRow(3);
    QTest::keyClick(list_, c.key, c.modifiers);
    if (c.command != 0) {
      ASSERT_EQ(commands.size(), 1) << "key " << c.key;
      EXPECT_EQ(commands.at(0).at(0).toInt(), c.command) << "key " << c.key;
      EXPECT_EQ(list_->currentRow(), 3) << "the list saw key " << c.key;
      EXPECT_EQ(window_->focusWidget(), list_) << "focus moved on key " << c.key;
    } else {
      EXPECT_EQ(commands.size(), 0) << "key " << c.key << " modifiers " << c.modifiers;
    }
  }
}

TEST_F(KeysTest, AnyChildWithFocusRoutesTheKeys) {
  // A text field in the control panel: Left would otherwise move its cursor.
  auto* edit = new QLineEdit(window_->contentPane()->controlPanel());
  edit->setText("abc");
  edit->setCursorPosition(3);
  edit->show();
  edit->setFocus();
  QSignalSpy commands(window_.get(), &MainWindow::commandReceived);
  QTest::keyClick(edit, Qt::Key_Left);
  ASSERT_EQ(commands.size(), 1);
  EXPECT_EQ(commands.at(0).at(0).toInt(), cmd::kPreviousSentence);
  EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST_F(KeysTest, TheMenuBarInKeyboardModeKeepsItsArrowKeys) {
  QMenuBar* bar = window_->menuBar();
  // Alt pressed and released alone puts the menu bar in keyboard mode.
  QTest::keyClick(list_, Qt::Key_Alt, Qt::AltModifier);
  ASSERT_NE(bar->activeAction(), nullptr) << "menu bar not in keyboard mode";
  QAction* first = bar->activeAction();
  QSignalSpy commands(window_.get(), &MainWindow::commandReceived);
  QTest::keyClick(bar, Qt::Key_Right);
  EXPECT_EQ(commands.size(), 0);
  EXPECT_NE(bar->activeAction(), first);
}

TEST_F(KeysTest, OtherWindowsKeepTheirKeys) {
  QLineEdit other;  // a separate top-level window, e.g. a dialog
  other.setText("abc");
  other.setCursorPosition(3);
  other.show();
  QSignalSpy commands(window_.get(), &MainWindow::commandReceived);
  QTest::keyClick(&other, Qt::Key_Left);
  EXPECT_EQ(commands.size(), 0);
  EXPECT_EQ(other.cursorPosition(), 2);
}

TEST_F(KeysTest, WhileTheFollowWindowExistsOnlyItsTableWorks) {
  QWidget follow;
  auto* followChild = new QLineEdit(&follow);
  follow.show();
  std::vector<int> followCommands;
  window_->keyRouter()->setFollowWindow(&follow, [&](int id) { followCommands.push_back(id); });
  QSignalSpy mainCommands(window_.get(), &MainWindow::commandReceived);

  const std::pair<Qt::Key, int> followTable[] = {
      {Qt::Key_Down, cmd::kFollowRecord},       {Qt::Key_Up, cmd::kFollowPlayReference},
      {Qt::Key_Left, cmd::kFollowPrevious},     {Qt::Key_Right, cmd::kFollowNext},
      {Qt::Key_Tab, cmd::kFollowPlayRecording}, {Qt::Key_Escape, cmd::kFollowLeave},
  };
  for (auto [key, command] : followTable) {
    followCommands.clear();
    QTest::keyClick(followChild, key);
    ASSERT_EQ(followCommands.size(), 1u) << "key " << key;
    EXPECT_EQ(followCommands[0], command) << "key " << key;
  }
  followCommands.clear();
  QTest::keyClick(followChild, Qt::Key_F4);  // table 109 only
  QTest::keyClick(list_, Qt::Key_Down);      // main window: its table is off
  EXPECT_TRUE(followCommands.empty());
  EXPECT_EQ(mainCommands.size(), 0);
}

TEST_F(KeysTest, TheMainTableReturnsWhenTheFollowWindowIsGone) {
  for (bool deleted : {true, false}) {
    auto* follow = new QWidget;
    follow->show();
    window_->keyRouter()->setFollowWindow(follow, [](int) {});
    if (deleted) delete follow;
    else follow->hide();  // closed without being deleted
    QSignalSpy commands(window_.get(), &MainWindow::commandReceived);
    QTest::keyClick(list_, Qt::Key_Right);
    ASSERT_EQ(commands.size(), 1) << (deleted ? "deleted" : "hidden");
    EXPECT_EQ(commands.at(0).at(0).toInt(), cmd::kNextSentence);
    if (!deleted) delete follow;
  }
}

}  // namespace

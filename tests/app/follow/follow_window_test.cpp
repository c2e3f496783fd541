// The follow-read window inside the program: opened from the main window,
// only its keys work while it exists (the main window disabled), Esc closes
// it and gives the keys back, and closing the main window while it records
// closes it first with a complete recording.

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QToolBar>

#include "app/follow/follow_session.h"
#include "app/follow/follow_window.h"
#include "app/shell/command_ids.h"
#include "app/shell/main_window.h"
#include "app/view/follow_state_panel.h"
#include "audio/capture.h"
#include "../playback/lesson_fixture.h"

namespace {

using namespace app;

class FollowWindowTest : public play_test::LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    if (!audiotest::monitorAvailable("mic_feed.monitor")) GTEST_SKIP() << "no sound server";
    mp3_ = makeLesson("lesson", 6.0, {0, 1500, 3000, 4500});
    window_ = std::make_unique<MainWindow>(*state_);
    window_->show();
    state_->openFile(mp3_);
    ASSERT_EQ(state_->loaded, 1);
    state_->settings.follow_bAutoPlay = 0;
  }
  void TearDown() override {
    if (window_) {
      if (state_->table) state_->table->modified = false;
      window_->close();
      window_.reset();
    }
    LessonTest::TearDown();
  }

  FollowWindow* openFollow() {
    window_->command(cmd::kFollowRead);
    QApplication::processEvents();
    return state_->follow ? findFollow() : nullptr;
  }
  FollowWindow* findFollow() { return window_->findChild<FollowWindow*>(); }
  // A key pressed in the follow window's focused state panel.
  void press(FollowWindow* w, Qt::Key key) { QTest::keyClick(w->statePanel(), key); }

  QString mp3_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(FollowWindowTest, OnlyItsKeysWorkAndEscGivesThemBack) {
  FollowWindow* follow = openFollow();
  ASSERT_NE(follow, nullptr);
  EXPECT_NE(state_->playState, 2) << "the main window's playback is paused";
  EXPECT_FALSE(window_->isEnabled());
  EXPECT_TRUE(follow->isEnabled());
  EXPECT_EQ(follow->windowTitle(), "跟读对比");

  press(follow, Qt::Key_Right);  // next sentence
  EXPECT_EQ(state_->currentLine, 1);
  press(follow, Qt::Key_Up);  // the reference
  EXPECT_EQ(follow->session()->state(), 1);
  press(follow, Qt::Key_Tab);  // no recording yet: fails with its message, ready
  EXPECT_EQ(follow->session()->state(), 0);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_TRUE(ui_.messages.back().text.startsWith("播放录音失败：\r\n"));
  EXPECT_EQ(ui_.messages.back().caption, "跟读对比");

  QPointer<FollowWindow> guard(follow);
  press(follow, Qt::Key_Escape);
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(state_->follow, nullptr);
  EXPECT_TRUE(window_->isEnabled());
  // The main window's keys again: Right moves its own pointer on.
  QTest::keyClick(window_.get(), Qt::Key_Right);
  EXPECT_EQ(state_->currentLine, 2);
}

TEST_F(FollowWindowTest, RecordingLooksAndClosingTheMainWindowFinishesIt) {
  const QString rec = path("me.mp3");
  state_->settings.follow_destFile = rec.toStdU16String();
  FollowWindow* follow = openFollow();
  ASSERT_NE(follow, nullptr);
  const auto actions = follow->toolbar()->actions();
  QList<QAction*> buttons;
  for (QAction* a : actions) {
    if (!a->isSeparator()) buttons << a;
  }
  ASSERT_EQ(buttons.size(), 6);
  EXPECT_EQ(buttons[4]->toolTip(), "开始录音（↓）");
  EXPECT_FALSE(buttons[3]->isEnabled()) << "no recording file yet";
  press(follow, Qt::Key_Down);
  ASSERT_EQ(follow->session()->state(), 3) << (ui_.messages.empty() ? "" : ui_.messages.back().text.toStdString());
  EXPECT_EQ(buttons[4]->toolTip(), "结束录音（↓）");
  for (int i : {0, 1, 2, 3}) EXPECT_FALSE(buttons[i]->isEnabled()) << i;
  EXPECT_TRUE(buttons[4]->isEnabled());
  EXPECT_TRUE(buttons[5]->isEnabled());
  driveUntil([] { return false; }, 1.0);

  state_->table->modified = false;
  window_->close();  // the close box of the main window
  window_.reset();
  EXPECT_EQ(state_->follow, nullptr);
  QProcess mp3val;
  mp3val.start("mp3val", {rec});
  mp3val.waitForFinished(30000);
  const QString out = QString::fromUtf8(mp3val.readAllStandardOutput());
  EXPECT_FALSE(out.contains("WARNING")) << out.toStdString();
  EXPECT_TRUE(out.contains("MPEG frames")) << out.toStdString();
}

}  // namespace

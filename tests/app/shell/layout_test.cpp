// The main window's layout: status bar parts, stacked panes, minimum size and
// centring on the screen; the toolbar following the play state.
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <algorithm>

#include "app/shell/content_pane.h"
#include "app/shell/main_window.h"
#include "app/shell/status_bar.h"
#include "app/shell/toolbar.h"
#include "shell_fixture.h"

namespace {

using namespace app;

// Each test gets a fresh AppState on the fixture's fake UI and a MainWindow built over it. window_
// is declared after state_, so it is destroyed first and never outlives the state it was built on.
class LayoutTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    state_ = std::make_unique<AppState>(ui_);
    window_ = std::make_unique<MainWindow>(*state_);
    // Shown before any test runs, so that the layouts have placed the children and their
    // geometries can be compared.
    window_->show();
  }
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
};

// The fifth part (speed and pause) takes the right end; the file's path
// gives way to it, never left of 425.
TEST_F(LayoutTest, StatusBarPartsEndAt170_258_425AndTheRightEdge) {
  // The first size is the smallest the window allows, and the other two are larger. For every
  // width, part 3 must end exactly where the practice part starts.
  for (QSize size : {QSize(525, 480), QSize(700, 500), QSize(1100, 800)}) {
    window_->resize(size);
    StatusBar* bar = window_->statusBarView();
    // The practice part normally starts kPracticePartWidth before the bar's right edge, but never
    // left of 425. If the bar is so narrow that bar->width() - kPracticePartWidth falls below 425,
    // part 3 shrinks to zero width and the practice part starts at 425.
    const int practiceLeft = std::max(425, bar->width() - StatusBar::kPracticePartWidth);
    const int edges[5] = {170, 258, 425, practiceLeft, bar->width()};
    int left = 0;
    // The parts must be contiguous. Each one starts at the previous one's end, beginning at 0.
    // left + width is one past QRect::right(), so it is compared with the next edge itself.
    for (int part = 0; part < 5; ++part) {
      const QRect r = bar->partLabel(part)->geometry();
      EXPECT_EQ(r.left(), left) << "part " << part << " width " << size.width();
      EXPECT_EQ(r.left() + r.width(), edges[part]) << "part " << part << " width " << size.width();
      left = edges[part];
    }
    EXPECT_EQ(bar->width(), window_->width());
  }
  // With nothing loaded since construction, the first part shows the no-file text.
  EXPECT_EQ(window_->statusBarView()->partText(0), "还未载入mp3文件");
}

// The three upper panels have fixed heights, 85 + 26 + 160 = 271. The list pane takes whatever
// remains above the toolbar. At a pane height h with a toolbar of height t, the list is h - t -
// 271 high.
TEST_F(LayoutTest, OnlyTheListGrowsWithTheWindow) {
  ContentPane* pane = window_->contentPane();
  for (QSize size : {QSize(525, 480), QSize(800, 600), QSize(1200, 900)}) {
    window_->resize(size);
    const int w = pane->width();
    const int h = pane->height();
    const QRect toolbar = pane->toolbar()->geometry();
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    EXPECT_EQ(pane->controlPanel()->geometry(), QRect(0, 0, w, 85));
    EXPECT_EQ(pane->hintPanel()->geometry(), QRect(0, 85, w, 26));
    EXPECT_EQ(pane->sentencePanel()->geometry(), QRect(0, 111, w, 160));
    EXPECT_EQ(pane->listPane()->geometry(), QRect(0, 271, w, h - toolbar.height() - 271));
    // QRect::bottom() is top + height - 1, so h - 1 means the toolbar touches the pane's lower
    // edge.
    EXPECT_EQ(toolbar.bottom(), h - 1) << "toolbar along the bottom edge";
    EXPECT_EQ(toolbar.width(), w);
    EXPECT_GT(toolbar.height(), 16);
    // The content pane ends where the status bar begins.
    EXPECT_EQ(pane->mapTo(window_.get(), QPoint(0, h)).y(), window_->statusBarView()->y());
  }
}

// The minimum is enforced per dimension. 300x200 becomes 525x480, while 524x1000 only has its
// width raised and keeps its height.
TEST_F(LayoutTest, TheWindowCannotBeMadeSmallerThan525x480) {
  window_->resize(300, 200);
  EXPECT_EQ(window_->size(), QSize(525, 480));
  window_->resize(524, 1000);
  EXPECT_EQ(window_->size(), QSize(525, 1000));
}

// The offset is taken from the frame size, decorations included, with integer division. An odd
// leftover pixel is therefore dropped. A window larger than the screen would get a negative
// offset, so it is expected at the screen's top-left instead.
TEST_F(LayoutTest, CenterOnScreenTruncatesAndNeverGoesNegative) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget small;
  small.resize(301, 201);
  small.show();
  centerOnScreen(&small);
  const QSize frame = small.frameGeometry().size();
  EXPECT_EQ(small.frameGeometry().topLeft(),
            screen.topLeft() + QPoint((screen.width() - frame.width()) / 2,
                                      (screen.height() - frame.height()) / 2));
  QWidget large;
  large.resize(screen.width() + 300, screen.height() + 50);
  large.show();
  centerOnScreen(&large);
  EXPECT_EQ(large.frameGeometry().topLeft(), screen.topLeft());
}

TEST_F(LayoutTest, ToolbarFollowsThePlayState) {
  Toolbar* toolbar = window_->contentPane()->toolbar();
  // Snapshot of buttons 0 to 6 in order, so each state can be compared as one vector.
  auto enabled = [&] {
    std::vector<bool> e;
    for (int i = 0; i < 7; ++i) e.push_back(toolbar->buttonAction(i)->isEnabled());
    return e;
  };
  EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, false, false, false, false}));
  state_->loaded = 1;
  state_->playState = 0;
  toolbar->updateToolbarStates();
  // With a file loaded and play state 0, only button 2 stays disabled.
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, true, true, true, true}));

  state_->playState = 2;
  toolbar->updateToolbarStates();
  // Enabled states and the play/pause image are set by separate calls, so both are made for each
  // state.
  toolbar->updateToolbarImage(true);
  EXPECT_EQ(enabled(), std::vector<bool>(7, true));
  EXPECT_TRUE(toolbar->showsPauseImage());
  EXPECT_EQ(toolbar->tooltipText(1), "暂停（↓）");

  state_->playState = 1;
  toolbar->updateToolbarStates();
  toolbar->updateToolbarImage(false);
  EXPECT_FALSE(toolbar->showsPauseImage());
  EXPECT_EQ(toolbar->tooltipText(1), "播放（↓）");
  EXPECT_EQ(toolbar->tooltipText(6), "跟读对比（Tab）");

  // Play state 5 matches no handled value, so the all-enabled result of the previous step must
  // survive.
  state_->playState = 5;  // unknown: the buttons stay as they are
  state_->loaded = 1;
  toolbar->updateToolbarStates();
  EXPECT_EQ(enabled(), std::vector<bool>(7, true));
  state_->loaded = 0;
}

}  // namespace

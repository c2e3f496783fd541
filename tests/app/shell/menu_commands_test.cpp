// Menu 109: enabled states, texts and radio marks as the first popup opens,
// and the commands of the main window that the shell itself carries out.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include "app/shell/command_ids.h"
#include "app/shell/deployment.h"
#include "app/shell/main_menu.h"
#include "app/shell/main_window.h"
#include "app/shell/sentence_font.h"
#include "app/shell/status_bar.h"
#include "shell_fixture.h"

namespace {

using namespace app;
namespace fs = std::filesystem;

// Views are attached after the window is built. Commands that redraw the sentence panel or ask the
// list pane for widths reach fakes that count those calls. list_.state points back so the fake can
// read the state.
class MenuTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    state_ = std::make_unique<AppState>(ui_);
    window_ = std::make_unique<MainWindow>(*state_);
    state_->views.sentencePanel = &panel_;
    state_->views.listPane = &list_;
    list_.state = state_.get();
  }
  MainMenu* menu() { return window_->mainMenu(); }
  // Emitting aboutToShow directly runs the menu's refresh of enabled states, texts and checks
  // without any popup appearing.
  void openFirstPopup() { emit menu()->operationMenu()->aboutToShow(); }

  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  shell_test::FakePanel panel_;
  shell_test::FakeListPane list_;
};

// Commands that need an open file. They are enabled only while loaded is set.
const int kFileCommands[] = {cmd::kPlayPause,      cmd::kPreviousSentence, cmd::kNextSentence,
                             cmd::kRepeatSentence, cmd::kFirstSentence,    cmd::kLastSentence,
                             cmd::kPageUp,         cmd::kPageDown,         cmd::kFollowRead,
                             cmd::kViewLrc,        cmd::kSplit};
// Commands enabled whatever the file and play state.
const int kAlwaysCommands[] = {cmd::kOpen,          cmd::kSample,       cmd::kFontSmall,
                               cmd::kFontMedium,    cmd::kFontLarge,    cmd::kChannelStereo,
                               cmd::kChannelLeft,   cmd::kChannelRight, cmd::kTopMost,
                               cmd::kExit,          cmd::kListeningMaterial, cmd::kTools,
                               cmd::kFaq,           cmd::kProductHome,  cmd::kBlog,
                               cmd::kAbout,         cmd::kLrcFromPauses};

// Stop is enabled only when a file is loaded and the play state is 1 or 2. The play item reads as
// pause only when loaded with state 2. A leftover state 2 without a file still shows the play
// text.
TEST_F(MenuTest, EnabledItemsFollowTheFileAndThePlayState) {
  struct Case {
    int loaded, playState;
    bool fileItems, stop;
    const char16_t* playText;
  };
  const Case cases[] = {
      {0, 0, false, false, u"播放 \t ↓"},
      {0, 2, false, false, u"播放 \t ↓"},  // a stale play state without a file
      {1, 0, true, false, u"播放 \t ↓"},
      {1, 1, true, true, u"播放 \t ↓"},
      {1, 2, true, true, u"暂停 \t ↓"},
  };
  // The cases run on one state in sequence, so each refresh must fully overwrite the previous
  // case's results.
  for (const auto& c : cases) {
    state_->loaded = c.loaded;
    state_->playState = c.playState;
    openFirstPopup();
    SCOPED_TRACE(testing::Message() << "loaded " << c.loaded << " playState " << c.playState);
    for (int id : kFileCommands) EXPECT_EQ(menu()->action(id)->isEnabled(), c.fileItems) << id;
    for (int id : kAlwaysCommands) EXPECT_TRUE(menu()->action(id)->isEnabled()) << id;
    EXPECT_EQ(menu()->action(cmd::kStop)->isEnabled(), c.stop);
    EXPECT_EQ(menu()->action(cmd::kPlayPause)->text(), QString::fromUtf16(c.playText));
  }
}

// channel and fs each select one radio item, and values past the last item, here 7 and 9, check
// the first one. topMost 1 switches the item to its cancel text.
TEST_F(MenuTest, RadioMarksAndTopMostTextFollowTheState) {
  struct Case {
    int channel, fs, topMost;
    int checkedChannel, checkedFont;
    const char16_t* topText;
  };
  const Case cases[] = {
      {0, 0, 0, cmd::kChannelStereo, cmd::kFontSmall, u"窗口置顶"},
      {1, 1, 1, cmd::kChannelLeft, cmd::kFontMedium, u"取消窗口置顶"},
      {2, 2, 0, cmd::kChannelRight, cmd::kFontLarge, u"窗口置顶"},
      {7, 9, 0, cmd::kChannelStereo, cmd::kFontSmall, u"窗口置顶"},  // out of range: the first
  };
  for (const auto& c : cases) {
    state_->settings.channel = c.channel;
    state_->settings.fs = c.fs;
    state_->topMost = c.topMost;
    openFirstPopup();
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " fs " << c.fs);
    for (int id : {cmd::kChannelStereo, cmd::kChannelLeft, cmd::kChannelRight})
      EXPECT_EQ(menu()->action(id)->isChecked(), id == c.checkedChannel) << id;
    for (int id : {cmd::kFontSmall, cmd::kFontMedium, cmd::kFontLarge})
      EXPECT_EQ(menu()->action(id)->isChecked(), id == c.checkedFont) << id;
    EXPECT_EQ(menu()->action(cmd::kTopMost)->text(), QString::fromUtf16(c.topText));
  }
}

TEST_F(MenuTest, ChannelAndFontCommandsChangeTheState) {
  window_->command(cmd::kChannelRight);
  EXPECT_EQ(state_->settings.channel, 2);
  window_->command(cmd::kChannelStereo);
  EXPECT_EQ(state_->settings.channel, 0);

  // Each command changes fs from the previous value (large 2, then small 0, then medium 1). The
  // single extra refresh is therefore caused by the command and not by an earlier step.
  const std::pair<int, int> fonts[] = {{cmd::kFontLarge, 2}, {cmd::kFontSmall, 0}, {cmd::kFontMedium, 1}};
  for (auto [command, fs] : fonts) {
    const int before = panel_.refreshes;
    window_->command(command);
    EXPECT_EQ(state_->settings.fs, fs);
    EXPECT_EQ(panel_.refreshes, before + 1) << "the sentence panel redraws with the new font";
  }
}

// Speed and pause from their menu items and keys: the settings, the radio
// marks when the menu opens, and the status bar's last part.
TEST_F(MenuTest, PracticeCommandsChangeTheSettingsMarksAndStatus) {
  struct Case {
    int command;
    int speed, pauseMode, pauseSeconds, pauseFactor;
    int checkedSpeed, checkedPause;
    const char16_t* status;
  };
  // Cases chain on the state left by the one before. Slower gives 9, then a direct 5. A further
  // slower stays at 5, and faster after 15 stays at 15. Pause-next cycles the mode 1 → 0 → 2 → 1
  // and leaves pauseSeconds and pauseFactor as they were. Speed 9 is shown as 0.9×, and factors 10
  // and 20 as ×1.0 and ×2.0.
  const Case cases[] = {
      {cmd::kSpeedSlower, 9, 0, 3, 10, cmd::kSpeedBase + 9, cmd::kPauseNone, u"速度 0.9×  无停顿"},
      {cmd::kSpeedBase + 5, 5, 0, 3, 10, cmd::kSpeedBase + 5, cmd::kPauseNone, u"速度 0.5×  无停顿"},
      {cmd::kSpeedSlower, 5, 0, 3, 10, cmd::kSpeedBase + 5, cmd::kPauseNone, u"速度 0.5×  无停顿"},
      {cmd::kSpeedBase + 15, 15, 0, 3, 10, cmd::kSpeedBase + 15, cmd::kPauseNone, u"速度 1.5×  无停顿"},
      {cmd::kSpeedFaster, 15, 0, 3, 10, cmd::kSpeedBase + 15, cmd::kPauseNone, u"速度 1.5×  无停顿"},
      {cmd::kPauseSecondsBase + 7, 15, 1, 7, 10, cmd::kSpeedBase + 15, cmd::kPauseSecondsBase + 7,
       u"速度 1.5×  停顿 7秒"},
      {cmd::kPauseNext, 15, 0, 7, 10, cmd::kSpeedBase + 15, cmd::kPauseNone, u"速度 1.5×  无停顿"},
      {cmd::kPauseNext, 15, 2, 7, 10, cmd::kSpeedBase + 15, cmd::kPauseFactorBase, u"速度 1.5×  停顿 句长×1.0"},
      {cmd::kPauseFactorBase + 2, 15, 2, 7, 20, cmd::kSpeedBase + 15, cmd::kPauseFactorBase + 2,
       u"速度 1.5×  停顿 句长×2.0"},
      {cmd::kPauseNext, 15, 1, 7, 20, cmd::kSpeedBase + 15, cmd::kPauseSecondsBase + 7, u"速度 1.5×  停顿 7秒"},
      {cmd::kPauseNone, 15, 0, 7, 20, cmd::kSpeedBase + 15, cmd::kPauseNone, u"速度 1.5×  无停顿"},
  };
  // After each command the popup refresh must check the matching speed and pause items, and status
  // part 4 must already show the new values.
  for (const auto& c : cases) {
    window_->command(c.command);
    SCOPED_TRACE(testing::Message() << "command " << c.command);
    EXPECT_EQ(state_->settings.playSpeed, c.speed);
    EXPECT_EQ(state_->settings.pauseMode, c.pauseMode);
    EXPECT_EQ(state_->settings.pauseSeconds, c.pauseSeconds);
    EXPECT_EQ(state_->settings.pauseFactor, c.pauseFactor);
    openFirstPopup();
    EXPECT_TRUE(menu()->action(c.checkedSpeed)->isChecked());
    EXPECT_TRUE(menu()->action(c.checkedPause)->isChecked());
    EXPECT_EQ(window_->statusBarView()->partText(4), QString::fromUtf16(c.status));
  }
}

// Font sizes 0, 1 and 2 give pixel heights 24, 29 and 35, all DemiBold in the same family.
TEST_F(MenuTest, SentenceFontHeights) {
  const std::pair<int, int> cases[] = {{0, 24}, {1, 29}, {2, 35}};
  for (auto [fs, px] : cases) {
    const QFont f = sentenceFont(fs);
    EXPECT_EQ(f.pixelSize(), px) << fs;
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    EXPECT_EQ(f.family(), "Tahoma");
  }
}

// deployment() is shared and mutable, so the test copies it and restores it at the end for the
// other tests. The fake UI collects every URL a command asks to open. Each command must open
// exactly its own page, once.
TEST_F(MenuTest, VendorPagesOpenTheirDeploymentAddresses) {
  Deployment saved = deployment();
  deployment().pageListeningMaterial = "http://127.0.0.1:9/material";
  deployment().pageFaq = "http://127.0.0.1:9/faq";
  deployment().pageProductHome = "http://127.0.0.1:9/home";
  deployment().pageBlog = "http://127.0.0.1:9/blog";
  deployment().pageTools = "http://127.0.0.1:9/tools";
  const std::pair<int, const char*> cases[] = {
      {cmd::kListeningMaterial, "http://127.0.0.1:9/material"}, {cmd::kFaq, "http://127.0.0.1:9/faq"},
      {cmd::kProductHome, "http://127.0.0.1:9/home"},           {cmd::kBlog, "http://127.0.0.1:9/blog"},
      {cmd::kTools, "http://127.0.0.1:9/tools"},
  };
  for (auto [command, url] : cases) {
    ui_.urls.clear();
    window_->command(command);
    EXPECT_EQ(ui_.urls, QStringList{url}) << command;
  }
  deployment() = saved;
}

// kViewLrc does nothing while loaded is 0, even with lrcPath set. Once a file is loaded, it hands
// lrcPath to the UI's editor exactly once.
TEST_F(MenuTest, ViewingTheSubtitleFileNeedsAnOpenFile) {
  state_->lrcPath = "/lessons/a.lrc";
  window_->command(cmd::kViewLrc);
  EXPECT_TRUE(ui_.editedFiles.isEmpty());
  state_->loaded = 1;
  window_->command(cmd::kViewLrc);
  EXPECT_EQ(ui_.editedFiles, QStringList{"/lessons/a.lrc"});
  state_->loaded = 0;  // nothing to close at the end
}

// In Qt, changing window flags on a visible widget hides it. The command must therefore show the
// window again and keep its geometry while toggling topMost between 0 and 1.
TEST_F(MenuTest, TopMostTogglesAndKeepsTheWindowWhereItIs) {
  window_->show();
  window_->setGeometry(40, 50, 600, 500);
  const QRect before = window_->geometry();
  window_->command(cmd::kTopMost);
  EXPECT_EQ(state_->topMost, 1);
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->geometry(), before);
  window_->command(cmd::kTopMost);
  EXPECT_EQ(state_->topMost, 0);
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Exit hides the window, asks the list pane for its column widths once, and writes the settings.
// Reloading them returns the totalCount set here. It also returns a w_text the test never sets,
// which can only have come through that width request.
TEST_F(MenuTest, ExitStoresTheColumnWidthsAndSavesTheSettings) {
  window_->show();
  state_->settings.totalCount = 7;
  window_->command(cmd::kExit);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(list_.widthRequests, 1);
  const core::Settings saved = core::loadSettings();
  EXPECT_EQ(saved.totalCount, 7);
  EXPECT_EQ(saved.w_text, 777);
}

// While a follow window exists, closing the main window must first send it kFollowLeave. The
// callback deletes the follow window and records the order. The settings file must appear only
// after that.
TEST_F(MenuTest, ExitLeavesTheFollowWindowBeforeSavingTheSettings) {
  window_->show();
  auto* follow = new QWidget;
  follow->show();
  std::vector<std::string> order;
  window_->setFollowWindow({follow, [&](int command) {
                              EXPECT_EQ(command, cmd::kFollowLeave);
                              order.push_back("leave follow");
                              // The options file not existing yet proves the settings are saved
                              // after the follow window is left.
                              EXPECT_FALSE(fs::exists(optionsFile())) << "settings saved before";
                              delete follow;
                            }});
  window_->close();
  order.push_back(fs::exists(optionsFile()) ? "settings saved" : "settings not saved");
  EXPECT_EQ(order, (std::vector<std::string>{"leave follow", "settings saved"}));
  EXPECT_FALSE(window_->isVisible());
}

// Unlike exit, the end of the session saves the settings and requests the column widths but leaves
// the window visible.
TEST_F(MenuTest, SessionEndSavesTheSettingsAndTheWindowStays) {
  window_->show();
  state_->settings.lrcMode = 2;
  state_->onEndSession();
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(list_.widthRequests, 1);
  EXPECT_EQ(core::loadSettings().lrcMode, 2);
}

}  // namespace

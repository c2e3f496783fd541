/*
 * Builds the menu bar's four menus and keeps one QAction per command number. Every item reports a
 * click as commandTriggered with its number, and updateMenu can find items to relabel, enable and
 * check. The operation menu is refreshed from AppState each time it is about to open and once at
 * construction. Exclusive action groups keep at most one font, channel, speed and pause item
 * checked.
 */
#include "app/shell/main_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

#include "app/app_state.h"
#include "app/playback/playback_view.h"
#include "app/shell/command_ids.h"
#include "app/shell/deployment.h"
#include "app/string_table.h"

namespace app {

MainMenu::MainMenu(AppState& state, QMenuBar* bar) : QObject(bar), state_(state) {
  const Deployment& d = deployment();

  operation_ = bar->addMenu(QStringLiteral("操作(&O)"));
  QMenu* op = operation_;
  addItem(op, cmd::kOpen, QStringLiteral("打开mp3文件… \t 支持拖放操作"));
  op->addSeparator();
  QMenu* sample = op->addMenu(QStringLiteral("试听"));
  addItem(sample, cmd::kSample, d.sampleItemText);
  op->addSeparator();
  // The label of this item is set again by updateMenu on each opening.
  addItem(op, cmd::kPlayPause, stringText(126));
  addItem(op, cmd::kStop, QStringLiteral("停止 \t F4"));
  op->addSeparator();
  addItem(op, cmd::kPreviousSentence, QStringLiteral("上一句 \t ←"));
  addItem(op, cmd::kNextSentence, QStringLiteral("下一句 \t →"));
  addItem(op, cmd::kRepeatSentence, QStringLiteral("复读当前句 \t ↑"));
  op->addSeparator();
  addItem(op, cmd::kPageUp, QStringLiteral("向上5句 \t Page Up"));
  addItem(op, cmd::kPageDown, QStringLiteral("向下5句 \t Page Down"));
  addItem(op, cmd::kFirstSentence, QStringLiteral("跳到首句 \t Home"));
  addItem(op, cmd::kLastSentence, QStringLiteral("跳到尾句 \t End"));
  op->addSeparator();
  addItem(op, cmd::kFollowRead, QStringLiteral("跟读对比… \t Tab"));
  op->addSeparator();
  addItem(op, cmd::kSplit, QStringLiteral("按句切割…"));
  op->addSeparator();
  addItem(op, cmd::kViewLrc, QStringLiteral("查看字幕文件 \t （同目录下的同名lrc文件）"));
  op->addSeparator();

  QMenu* font = op->addMenu(QStringLiteral("字体"));
  auto* fontGroup = new QActionGroup(this);
  for (auto [command, text] : {std::pair{cmd::kFontSmall, "小号"}, std::pair{cmd::kFontMedium, "中号"},
                               std::pair{cmd::kFontLarge, "大号"}}) {
    QAction* a = addItem(font, command, QString::fromUtf8(text));
    a->setCheckable(true);
    fontGroup->addAction(a);
  }
  QMenu* channel = op->addMenu(QStringLiteral("声道"));
  auto* channelGroup = new QActionGroup(this);
  for (auto [command, text] : {std::pair{cmd::kChannelStereo, "立体声"},
                               std::pair{cmd::kChannelLeft, "左声道"},
                               std::pair{cmd::kChannelRight, "右声道"}}) {
    QAction* a = addItem(channel, command, QString::fromUtf8(text));
    a->setCheckable(true);
    channelGroup->addAction(a);
  }
  addPracticeMenus(op);
  op->addSeparator();
  addItem(op, cmd::kTopMost, stringText(1009));
  addItem(op, cmd::kExit, QStringLiteral("退出"));
  connect(op, &QMenu::aboutToShow, this, &MainMenu::updateMenu);

  QMenu* material = bar->addMenu(QStringLiteral("资料(&R)"));
  addItem(material, cmd::kListeningMaterial, QStringLiteral("mp3听力资料下载（含同名lrc字幕文件）…"));

  QMenu* tools = bar->addMenu(QStringLiteral("工具(&T)"));
  addItem(tools, cmd::kLrcFromPauses, QStringLiteral("根据停顿生成字幕… \t F7"));
  // Each tool entry gets its own separator and item, and all of them share the command kTools, so
  // a click on any of them reports the same number.
  for (int i = 0; i < d.toolEntries.size(); ++i) {
    tools->addSeparator();
    addItem(tools, cmd::kTools, d.toolEntries[i]);
  }

  QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
  addItem(help, cmd::kFaq, QStringLiteral("常见问题解答…"));
  help->addSeparator();
  addItem(help, cmd::kProductHome, d.productSiteText);
  addItem(help, cmd::kBlog, QStringLiteral("访问博客"));
  help->addSeparator();
  addItem(help, cmd::kAbout, QStringLiteral("关于"));

  // This runs once here so that the items start in the right state before the first opening.
  updateMenu();
}

// Speed and pause after each play: radio items for every value and the
// keys that step through them.
void MainMenu::addPracticeMenus(QMenu* op) {
  QMenu* speed = op->addMenu(QStringLiteral("播放速度"));
  addItem(speed, cmd::kSpeedSlower, QStringLiteral("减慢 \t F5"));
  addItem(speed, cmd::kSpeedFaster, QStringLiteral("加快 \t F6"));
  speed->addSeparator();
  auto* speedGroup = new QActionGroup(this);
  // There is one item for each tenth between the limits; for example, 12 tenths reads 1.2× and
  // carries command 32897 (32885 + 12).
  for (int tenths = core::kMinSpeedTenths; tenths <= core::kMaxSpeedTenths; ++tenths) {
    QString text = QStringLiteral("%1×").arg(tenths / 10.0, 0, 'f', 1);
    if (tenths == core::kNormalSpeedTenths) text += QStringLiteral("（正常）");
    QAction* a = addItem(speed, cmd::kSpeedBase + tenths, text);
    a->setCheckable(true);
    speedGroup->addAction(a);
  }
  QMenu* pause = op->addMenu(QStringLiteral("句后停顿"));
  addItem(pause, cmd::kPauseNext, QStringLiteral("切换停顿 \t F8"));
  pause->addSeparator();
  auto* pauseGroup = new QActionGroup(this);
  auto addChoice = [&](int command, const QString& text) {
    QAction* a = addItem(pause, command, text);
    a->setCheckable(true);
    pauseGroup->addAction(a);
  };
  addChoice(cmd::kPauseNone, QStringLiteral("不停顿"));
  pause->addSeparator();
  // Factor items carry kPauseFactorBase plus their index in kPauseFactors, and the text shows the
  // factor's tenths as a decimal with one place.
  for (std::size_t i = 0; i < core::kPauseFactors.size(); ++i) {
    addChoice(cmd::kPauseFactorBase + int(i),
              QStringLiteral("句长×%1").arg(core::kPauseFactors[i] / 10.0, 0, 'f', 1));
  }
  pause->addSeparator();
  // For example, 3 seconds gives command 32913 and the text 3 秒. kPauseNone shares the base value,
  // so it sits just below the first second.
  for (int seconds = core::kMinPauseSeconds; seconds <= core::kMaxPauseSeconds; ++seconds) {
    addChoice(cmd::kPauseSecondsBase + seconds, QStringLiteral("%1 秒").arg(seconds));
  }
}

QAction* MainMenu::addItem(QMenu* menu, int command, const QString& text) {
  QAction* a = menu->addAction(text);
  a->setData(command);
  connect(a, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
  // The map keeps only the first action added for a command. Later items with the same number,
  // such as every tool entry after the first, still emit their command but are not stored.
  if (!actions_.contains(command)) actions_.insert(command, a);
  return a;
}

void MainMenu::updateMenu() {
  const bool loaded = state_.loaded == 1;
  action(cmd::kPlayPause)->setText(stringText(loaded && state_.playState == 2 ? 127 : 126));
  action(cmd::kTopMost)->setText(stringText(state_.topMost == 1 ? 1007 : 1009));
  for (int command : {cmd::kPlayPause, cmd::kPreviousSentence, cmd::kNextSentence,
                      cmd::kRepeatSentence, cmd::kFirstSentence, cmd::kLastSentence, cmd::kPageUp,
                      cmd::kPageDown, cmd::kFollowRead, cmd::kViewLrc, cmd::kSplit}) {
    action(command)->setEnabled(loaded);
  }
  // Stop additionally needs a playState other than 0.
  action(cmd::kStop)->setEnabled(loaded && state_.playState != 0);
  const int channel = state_.settings.channel;
  // Channel 1 checks left, 2 checks right and any other value checks stereo. Font size works the
  // same way, with 1 for medium, 2 for large and anything else for small.
  action(channel == 1 ? cmd::kChannelLeft : channel == 2 ? cmd::kChannelRight : cmd::kChannelStereo)
      ->setChecked(true);
  const int fs = state_.settings.fs;
  action(fs == 1 ? cmd::kFontMedium : fs == 2 ? cmd::kFontLarge : cmd::kFontSmall)->setChecked(true);
  const core::Settings& s = state_.settings;
  // The stored speed goes through clampSpeedTenths before kSpeedBase is added, the same base the
  // speed items were numbered with.
  action(cmd::kSpeedBase + core::clampSpeedTenths(s.playSpeed))->setChecked(true);
  const core::PauseChoice p = playback::pauseChoiceOf(s);
  int pauseCommand = cmd::kPauseNone;
  // A fixed pause maps to kPauseSecondsBase plus its seconds, so 5 s gives 32915; any other mode
  // keeps kPauseNone.
  if (p.mode == core::PauseMode::Fixed) pauseCommand = cmd::kPauseSecondsBase + p.seconds;
  if (p.mode == core::PauseMode::SentenceLength) {
    // The factor's index in kPauseFactors rebuilds the command; a factor missing from the list
    // gives the index one past the end.
    const auto it = std::find(core::kPauseFactors.begin(), core::kPauseFactors.end(), p.factorTenths);
    pauseCommand = cmd::kPauseFactorBase + int(it - core::kPauseFactors.begin());
  }
  // An item is checked only when one with that command exists, so an unmatched pause value leaves
  // the checks as they were.
  if (QAction* a = action(pauseCommand)) a->setChecked(true);
}

}  // namespace app

/*
 * Builds the main window's panes through the window factory, owns the toolbar and places every
 * pane by absolute geometry on each resize. Toolbar clicks come back as command numbers through
 * onCommand, which hands the known ones to AppState or opens the follow-read window.
 */
#include "app/shell/content_pane.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/app_state.h"
#include "app/shell/command_ids.h"
#include "app/shell/toolbar.h"
#include "app/shell/window_factory.h"

namespace app {

ContentPane::ContentPane(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setObjectName(QStringLiteral("contentPane"));
  controlPanel_ = createControlPanel(state, this);
  hintPanel_ = createHintPanel(state, this);
  sentencePanel_ = createSentencePanel(state, this);
  listPane_ = createListPane(state, this);
  toolbar_ = new Toolbar(state, this);
  // The toolbar is registered in AppState so that code elsewhere can reach it.
  state.views.toolbar = toolbar_;
  connect(toolbar_, &Toolbar::commandTriggered, this, &ContentPane::onCommand);
  toolbar_->updateToolbarStates();
  layoutPanes();
}

void ContentPane::onCommand(int command) {
  switch (command) {
    case cmd::kOpen: state_.openFile(); break;
    case cmd::kPlayPause: state_.playPause(); break;
    case cmd::kStop: state_.stopPlayback(); break;
    case cmd::kPreviousSentence: state_.previousSentence(); break;
    case cmd::kNextSentence: state_.nextSentence(); break;
    case cmd::kRepeatSentence: state_.repeatSentence(); break;
    case cmd::kFollowRead: openFollowWindow(); break;
    default: break;
  }
}

void ContentPane::openFollowWindow() {
  if (state_.loaded != 1) return;
  // A playState of 2 is toggled through playPause, which is how playback gets paused before the
  // window opens.
  if (state_.playState == 2) state_.playPause();
  QWidget* owner = window();
  const FollowWindowHandle follow = createFollowWindow(state_, owner);
  if (!follow.window) return;
  centerOnScreen(follow.window);
  follow.window->show();
  follow.window->repaint();
  owner->setEnabled(false);  // the follow-read window enables it again when it closes
  follow.window->setEnabled(true);  // a window of its own: not disabled with its owner
  // This is emitted last, when the window is already visible, so whoever routes keys to it gets a
  // shown window.
  emit followWindowOpened(follow);
}

void ContentPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPanes();
}

void ContentPane::layoutPanes() {
  const int w = width();
  const int h = height();
  const int t = toolbar_->sizeHint().height();
  controlPanel_->setGeometry(0, 0, w, kControlPanelHeight);
  hintPanel_->setGeometry(0, kControlPanelHeight, w, kHintPanelHeight);
  sentencePanel_->setGeometry(0, kControlPanelHeight + kHintPanelHeight, w, kSentencePanelHeight);
  // The list fills the gap: a height of 600 with a 30 px toolbar puts the list at y 271 with
  // height 299 and the toolbar at y 570. A shorter window leaves the list at height 0.
  listPane_->setGeometry(0, kListTop, w, std::max(0, h - t - kListTop));
  toolbar_->setGeometry(0, h - t, w, t);
}

void centerOnScreen(QWidget* window) {
  if (!window) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect desk = screen->geometry();
  const QSize size = window->frameGeometry().size();
  // For example, a 1920×1080 screen and a 400×300 frame give 760, 390, measured from the screen's
  // origin.
  const int x = std::max(0, (desk.width() - size.width()) / 2);
  const int y = std::max(0, (desk.height() - size.height()) / 2);
  window->move(desk.x() + x, desk.y() + y);
  window->raise();
}

}  // namespace app

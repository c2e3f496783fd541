/*
 * Builds the main window and routes every command of the program. The constructor creates the
 * menu, content pane, status bar and key router, and registers the window and status bar in
 * AppState's views; the destructor clears them again. Menu items and keys both arrive at
 * command(), which first emits commandReceived and then hands the work to AppState, the content
 * pane or a dialog. Numbers the switch does not know go to practiceCommand, which decodes the
 * speed and pause radio items from number ranges. A follow-read window reported by the pane is
 * remembered, so that keys and exit can reach it.
 */
#include "app/shell/main_window.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>

#include "app/app_state.h"
#include "app/pauses/lrc_from_pauses.h"
#include "app/playback/playback_view.h"
#include "app/shell/about_dialog.h"
#include "app/shell/command_ids.h"
#include "app/shell/content_pane.h"
#include "app/shell/deployment.h"
#include "app/shell/key_router.h"
#include "app/shell/main_menu.h"
#include "app/shell/program_icon.h"
#include "app/shell/status_bar.h"
#include "app/shell/window_factory.h"
#include "app/string_table.h"

namespace app {

MainWindow::MainWindow(AppState& state) : state_(state) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(stringText(kIdProductTitle));
  setWindowIcon(programIcon());
  setMinimumSize(kMinWidth, kMinHeight);
  setAcceptDrops(true);
  // AppState now points at this window; the destructor resets the views so that AppState holds no
  // pointer to it once it is gone.
  state.views.mainWindow = this;

  menu_ = new MainMenu(state, menuBar());
  // Menu items reach the same dispatch as keys through this signal.
  connect(menu_, &MainMenu::commandTriggered, this, &MainWindow::command);

  contentPane_ = new ContentPane(state, this);
  setCentralWidget(contentPane_);
  // The pane reports an opened follow-read window, so that keys and the close handler can be
  // routed to it.
  connect(contentPane_, &ContentPane::followWindowOpened, this, &MainWindow::setFollowWindow);

  statusBar_ = new StatusBar(this);
  setStatusBar(statusBar_);
  state.views.statusBar = statusBar_;

  // The router calls back into command(), so a key and the menu item with the same number do the
  // same thing.
  keyRouter_ = new KeyRouter(this, [this](int id) { command(id); }, this);
}

MainWindow::~MainWindow() {
  // The views die with this window; AppState outlives it.
  state_.views = Views{};
}

void MainWindow::setFollowWindow(const FollowWindowHandle& follow) {
  // The QPointer turns null by itself when the follow window is destroyed, which closeEvent relies
  // on.
  followWindow_ = follow.window;
  followCommand_ = follow.command;
  keyRouter_->setFollowWindow(follow.window, follow.command);
}

void MainWindow::setTitle(const QString& title) { setWindowTitle(title); }

void MainWindow::setTopMost(bool on) {
  // Geometry and visibility are read before the flag changes, because the change hides the window
  // and may move it; the window is shown again only if it was visible before.
  const QRect geometry = this->geometry();
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides the window
  setGeometry(geometry);
  if (visible) show();
}

void MainWindow::command(int id) {
  // Emitted before the switch, so observers also see numbers that end up ignored.
  emit commandReceived(id);
  const Deployment& d = deployment();
  switch (id) {
    case cmd::kAbout: showAboutBox(this); break;
    case cmd::kExit: close(); break;
    case cmd::kOpen: state_.openFile(); break;
    case cmd::kPlayPause: state_.playPause(); break;
    case cmd::kStop: state_.stopPlayback(); break;
    case cmd::kPreviousSentence: state_.previousSentence(); break;
    case cmd::kNextSentence: state_.nextSentence(); break;
    case cmd::kFirstSentence: state_.firstSentence(); break;
    case cmd::kListeningMaterial: state_.ui.openUrl(d.pageListeningMaterial); break;
    case cmd::kCloseFile: state_.closeFile(); break;
    case cmd::kFaq: state_.ui.openUrl(d.pageFaq); break;
    case cmd::kProductHome: state_.ui.openUrl(d.pageProductHome); break;
    case cmd::kViewLrc: state_.viewLrcFile(); break;
    case cmd::kTopMost: state_.toggleTopMost(); break;
    case cmd::kPageUp: state_.pageUp(); break;
    case cmd::kFollowRead: contentPane_->openFollowWindow(); break;
    case cmd::kBlog: state_.ui.openUrl(d.pageBlog); break;
    // Channel index: 0 stereo, 1 left, 2 right.
    case cmd::kChannelStereo: state_.selectChannel(0); break;
    case cmd::kChannelLeft: state_.selectChannel(1); break;
    case cmd::kChannelRight: state_.selectChannel(2); break;
    case cmd::kSample: state_.openSampleFile(); break;
    case cmd::kTools: state_.ui.openUrl(d.pageTools); break;
    case cmd::kRepeatSentence: state_.repeatSentence(); break;
    case cmd::kPageDown: state_.pageDown(); break;
    case cmd::kSplit: runSplitDialog(state_, this); break;
    case cmd::kLastSentence: state_.lastSentence(); break;
    // Indexes 0 to 2 are the same ones that sentenceFont maps to pixel heights.
    case cmd::kFontSmall: state_.selectFontSize(0); break;
    case cmd::kFontMedium: state_.selectFontSize(1); break;
    case cmd::kFontLarge: state_.selectFontSize(2); break;
    case cmd::kLrcFromPauses: makeLrcFromPauses(state_); break;
    case cmd::kSpeedSlower: state_.stepSpeed(-1); break;
    case cmd::kSpeedFaster: state_.stepSpeed(+1); break;
    case cmd::kPauseNext: state_.nextPauseChoice(); break;
    // Everything else, including unknown numbers, goes to practiceCommand, which drops what it
    // cannot decode.
    default: practiceCommand(id); break;
  }
}

// The radio items of the speed and pause popups.
void MainWindow::practiceCommand(int id) {
  // Speed items are numbered kSpeedBase plus the speed in tenths, with both ends inclusive, so
  // kSpeedBase + 8 sets 8 tenths if 8 lies in the allowed range.
  if (id >= cmd::kSpeedBase + core::kMinSpeedTenths && id <= cmd::kSpeedBase + core::kMaxSpeedTenths) {
    state_.setSpeed(id - cmd::kSpeedBase);
    return;
  }
  // Starts from the current choice, so the field that the picked item does not touch (seconds or
  // factor) keeps its value.
  core::PauseChoice choice = playback::pauseChoiceOf(state_.settings);
  if (id == cmd::kPauseNone) {
    choice.mode = core::PauseMode::None;
  } else if (id > cmd::kPauseSecondsBase && id <= cmd::kPauseSecondsBase + core::kMaxPauseSeconds) {
    choice.mode = core::PauseMode::Fixed;
    choice.seconds = id - cmd::kPauseSecondsBase;
  } else if (id >= cmd::kPauseFactorBase &&
             id < cmd::kPauseFactorBase + int(core::kPauseFactors.size())) {
    choice.mode = core::PauseMode::SentenceLength;
    choice.factorTenths = core::kPauseFactors[std::size_t(id - cmd::kPauseFactorBase)];
  } else {
    // Numbers outside every range leave the pause setting untouched.
    return;
  }
  state_.setPauseChoice(choice);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The follow-read window closes first; a failed save of edited subtitles
  // keeps the program open.
  if (followWindow_ && followCommand_) followCommand_(cmd::kFollowLeave);
  // Ignoring the event leaves the window and the program running.
  if (state_.exitProgram()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags that carry URLs are accepted; others cannot be dropped here.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  // The drop is taken and released at once: the program that the file was
  // dragged from must not wait for a save question, a repair or the open.
  // The paths are opened afterwards from the event loop (dropped unopened
  // when the window goes away first).
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
  event->acceptProposedAction();
  // The paths are captured by value because the event no longer exists when the queued call runs.
  QMetaObject::invokeMethod(
      this, [this, paths] { state_.onDropFiles(paths); }, Qt::QueuedConnection);
}

}  // namespace app

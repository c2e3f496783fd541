/*
 * The follow-read window builds its widgets and toolbar and passes every user action to the
 * FollowSession it owns; the session drives the window back through the FollowView calls. The
 * session can only be opened once the window exists, because opening it fills the view, and a
 * window whose session cannot open is deleted before it is shown. Closing runs in both directions:
 * the title bar's close reaches closeEvent, which asks the session to close, and the session ends
 * by calling closeWindow, which marks the window as closing so the session is not asked a second
 * time. Children are placed by hand in layoutChildren rather than by a layout.
 */
#include "app/follow/follow_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>

#include "app/app_state.h"
#include "app/follow/follow_dialogs.h"
#include "app/follow/follow_images.h"
#include "app/follow/follow_session.h"
#include "app/shell/command_ids.h"
#include "app/shell/window_factory.h"
#include "app/string_table.h"
#include "app/view/follow_state_panel.h"
#include "app/view/window_drag.h"

namespace app {

namespace {

// Toolbar order: command, image, tooltip string (recording: 1021 for 32866).
struct Button {
  int command;
  int tooltip;
};
// The images come from followToolbarIcon by position, not from this table; the tooltip of index 4
// (record) is swapped between 1020 and 1021 by showState.
constexpr Button kButtons[6] = {{cmd::kFollowPrevious, 1016},      {cmd::kFollowNext, 1017},
                                {cmd::kFollowPlayReference, 1018}, {cmd::kFollowPlayRecording, 1019},
                                {cmd::kFollowRecord, 1020},        {cmd::kFollowLeave, 1023}};

// The bare settings panel drags the window as the state panel does.
class SettingsPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Presses that reach the panel itself start a WindowDrag, the same drag the state panel offers.
  void mousePressEvent(QMouseEvent* event) override { drag_.press(this, event); }
  void mouseMoveEvent(QMouseEvent* event) override { drag_.move(event); }
  void mouseReleaseEvent(QMouseEvent*) override { drag_.release(); }

 private:
  WindowDrag drag_;
};

}  // namespace

FollowWindow* FollowWindow::create(AppState& state, QWidget* owner) {
  auto* window = new FollowWindow(state, owner);
  // If open() fails it has already shown its message, and the window is deleted here without ever
  // being shown.
  window->session_ = FollowSession::open(state, *window);
  if (!window->session_) {
    delete window;
    return nullptr;
  }
  return window;
}

FollowWindow::FollowWindow(AppState& state, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      state_(state),
      owner_(owner) {
  setObjectName(QStringLiteral("followWindow"));
  setWindowTitle(stringText(1022));
  setFixedSize(kClientWidth, kClientHeight);

  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(false);
  container_ = new QWidget(this);
  settingsPanel_ = makeSettingsPanel(container_);
  // The panel reads shownState_ through this lambda whenever it paints, so showState only has to
  // store the state and call refresh().
  statePanel_ = new FollowStatePanel([this] { return shownState_; }, container_);
  statePanel_->setObjectName(QStringLiteral("followStatePanel"));
  // Every other child is given NoFocus, so keyboard input always lands on the state panel.
  statePanel_->setFocusPolicy(Qt::StrongFocus);

  toolbar_ = new QToolBar(container_);
  toolbar_->setIconSize(QSize(kFollowImageWidth, kFollowImageHeight));
  toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolbar_->setFocusPolicy(Qt::NoFocus);
  for (int i = 0; i < 6; ++i) {
    // Separators go before the third, fifth and sixth buttons, grouping previous/next, the two
    // players, record and leave.
    if (i == 2 || i == 4 || i == 5) toolbar_->addSeparator();
    // Icon only, and at first in the non-recording look, which matches recordingLook_ starting as
    // false.
    QAction* action = toolbar_->addAction(followToolbarIcon(i, false), QString());
    action->setToolTip(stringText(kButtons[i].tooltip));
    const int id = kButtons[i].command;
    connect(action, &QAction::triggered, this, [this, id] { command(id); });
    actions_[std::size_t(i)] = action;
  }
  layoutChildren();
  statePanel_->setFocus();
}

FollowWindow::~FollowWindow() {
  // A window destroyed with its owner still ends a recording whole.
  session_.reset();
}

QWidget* FollowWindow::makeSettingsPanel(QWidget* parent) {
  auto* panel = new SettingsPanel(parent);
  panel->setObjectName(QStringLiteral("followSettingsPanel"));
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(8, 4, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  deviceEdit_ = new QLineEdit(panel);
  deviceEdit_->setObjectName(QStringLiteral("deviceEdit"));
  pathEdit_ = new QLineEdit(panel);
  pathEdit_->setObjectName(QStringLiteral("pathEdit"));
  // The two edits only display what the session sets through setDeviceName and setRecordingPath.
  for (QLineEdit* edit : {deviceEdit_, pathEdit_}) {
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
  }
  auto* chooseDevice = new QPushButton(QStringLiteral("选择录音设备…"), panel);
  chooseDevice->setObjectName(QStringLiteral("chooseDeviceButton"));
  auto* properties = new QPushButton(QStringLiteral("录音设备属性…"), panel);
  properties->setObjectName(QStringLiteral("devicePropertiesButton"));
  auto* browse = new QPushButton(QStringLiteral("…"), panel);
  browse->setObjectName(QStringLiteral("choosePathButton"));
  browse->setFixedWidth(28);
  autoPlayBox_ = new QCheckBox(QStringLiteral("上下句切换时自动播放"), panel);
  autoPlayBox_->setObjectName(QStringLiteral("autoPlayBox"));
  for (QWidget* w : std::initializer_list<QWidget*>{chooseDevice, properties, browse, autoPlayBox_}) {
    w->setFocusPolicy(Qt::NoFocus);
  }
  grid->addWidget(new QLabel(QStringLiteral("录音设备"), panel), 0, 0);
  grid->addWidget(deviceEdit_, 0, 1, 1, 2);
  grid->addWidget(chooseDevice, 0, 3);
  grid->addWidget(properties, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("录音存放"), panel), 1, 0);
  grid->addWidget(pathEdit_, 1, 1);
  grid->addWidget(browse, 1, 2);
  grid->addWidget(autoPlayBox_, 1, 3, 1, 2);
  auto* line = new QFrame(panel);  // the etched line along the bottom
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  grid->addWidget(line, 2, 0, 1, 5);
  // Each button checks session_, because the panel and its connections are built before create()
  // assigns the session.
  connect(chooseDevice, &QPushButton::clicked, this, [this] { if (session_) session_->chooseDevice(); });
  connect(properties, &QPushButton::clicked, this,
          [this] { if (session_) session_->showDeviceProperties(); });
  connect(browse, &QPushButton::clicked, this, [this] { if (session_) session_->chooseRecordingFile(); });
  // clicked, unlike toggled, is not emitted by setChecked, so the session's own setAutoPlay call
  // on the view does not loop back into the session.
  connect(autoPlayBox_, &QCheckBox::clicked, this,
          [this](bool on) { if (session_) session_->setAutoPlay(on); });
  return panel;
}

void FollowWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

// Example: with the client height of 246, a status bar hint of 22 and a toolbar hint of 30, ch is
// 224, the toolbar sits at y 194, and the state panel runs from 80 to 194 (114 high), never less
// than 0.
void FollowWindow::layoutChildren() {
  const int w = width();
  const int sb = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - sb, w, sb);
  const int ch = height() - sb;
  container_->setGeometry(0, 0, w, ch);
  const int tb = toolbar_->sizeHint().height();
  toolbar_->setGeometry(0, ch - tb, w, tb);
  settingsPanel_->setGeometry(0, 0, w, kSettingsHeight);
  statePanel_->setGeometry(0, kSettingsHeight, w, std::max(0, ch - tb - kSettingsHeight));
}

void FollowWindow::command(int id) {
  if (session_) session_->command(id);
}

void FollowWindow::showState(int state, const std::array<bool, 6>& enabled) {
  shownState_ = state;
  const bool recording = state == 3;
  // Icons and the record tooltip are swapped only when the recording look changes (state 3);
  // enabling is applied on every call.
  if (recording != recordingLook_) {
    recordingLook_ = recording;
    for (int i = 0; i < 6; ++i) actions_[std::size_t(i)]->setIcon(followToolbarIcon(i, recording));
    actions_[4]->setToolTip(stringText(recording ? 1021 : 1020));
  }
  for (int i = 0; i < 6; ++i) actions_[std::size_t(i)]->setEnabled(enabled[std::size_t(i)]);
  statePanel_->refresh();
}

void FollowWindow::hideTooltip() { QToolTip::hideText(); }

void FollowWindow::setStatusText(const QString& text) { statusBar_->showMessage(text); }
void FollowWindow::setDeviceName(const QString& name) { deviceEdit_->setText(name); }
void FollowWindow::setRecordingPath(const QString& path) { pathEdit_->setText(path); }
void FollowWindow::setAutoPlay(bool on) { autoPlayBox_->setChecked(on); }

QString FollowWindow::chooseRecordingFile() {
  // DontConfirmOverwrite: choosing an existing file raises no question in this dialog.
  return QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("MP3 Files (*.mp3)"),
                                      nullptr, QFileDialog::DontConfirmOverwrite);
}

int FollowWindow::chooseDevice(const QStringList& names, int selected) {
  // The chooser receives a callback that plays the error sound through state_.ui.
  return runDeviceChooser(this, names, selected, [this] { state_.ui.playErrorSound(); });
}

void FollowWindow::showDeviceProperties(const QString& caption, const QString& text) {
  runDeviceProperties(this, caption, text);
}

void FollowWindow::showComparison(const ComparePicture& picture) {
  statePanel_->showComparison(picture);
}

void FollowWindow::closeWindow() {
  // Set before anything else, so a close event arriving while the window is going away does not
  // call the session's close again.
  closing_ = true;
  // owner_ is a QPointer, so an owner already destroyed is skipped.
  if (owner_) {
    owner_->setEnabled(true);
    owner_->activateWindow();
    owner_->raise();
  }
  hide();
  // Deferred, because this is called from inside the session the window owns, and deleting the
  // window now would destroy that session in the middle of its call.
  deleteLater();
}

void FollowWindow::closeEvent(QCloseEvent* event) {
  // The event is accepted in every case; session_->close() ends by calling closeWindow.
  if (!closing_ && session_) session_->close();
  event->accept();
}

// --- the factory the main window calls

FollowWindowHandle createFollowWindow(AppState& state, QWidget* owner) {
  FollowWindow* window = FollowWindow::create(state, owner);
  if (!window) return {};
  // Commands that arrive after deleteLater has destroyed the window are dropped by this guard.
  QPointer<FollowWindow> guard(window);
  return {window, [guard](int id) {
            if (guard) guard->command(id);
          }};
}

}  // namespace app

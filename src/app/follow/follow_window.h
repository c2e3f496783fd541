#pragma once
// The follow-read window "跟读对比": the settings panel (device, recording
// path, auto-play), the state panel, the six-button toolbar and a one-part
// status bar. A thin view of its FollowSession, which it owns.

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "app/follow/follow_view.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QStatusBar;
class QToolBar;

namespace app {

class AppState;
class FollowSession;
class FollowStatePanel;

class FollowWindow : public QWidget, public FollowView {
  Q_OBJECT
 public:
  // The client size; with the frame the window is about 520 x 275.
  static constexpr int kClientWidth = 514;
  static constexpr int kClientHeight = 246;
  static constexpr int kSettingsHeight = 80;

  // Opens the session; null (and nothing shown) when there is no capture
  // device. The window is a top-level window owned by `owner`.
  static FollowWindow* create(AppState& state, QWidget* owner);
  ~FollowWindow() override;

  FollowSession* session() const { return session_.get(); }
  void command(int id);
  QToolBar* toolbar() const { return toolbar_; }
  FollowStatePanel* statePanel() const { return statePanel_; }

  // FollowView
  void showState(int state, const std::array<bool, 6>& enabled) override;
  void hideTooltip() override;
  void setStatusText(const QString& text) override;
  void setDeviceName(const QString& name) override;
  void setRecordingPath(const QString& path) override;
  void setAutoPlay(bool on) override;
  QString chooseRecordingFile() override;
  int chooseDevice(const QStringList& names, int selected) override;
  void showDeviceProperties(const QString& caption, const QString& text) override;
  void showComparison(const ComparePicture& picture) override;
  void closeWindow() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  FollowWindow(AppState& state, QWidget* owner);
  QWidget* makeSettingsPanel(QWidget* parent);
  void layoutChildren();

  AppState& state_;
  QPointer<QWidget> owner_;
  std::unique_ptr<FollowSession> session_;
  QWidget* container_ = nullptr;
  QWidget* settingsPanel_ = nullptr;
  FollowStatePanel* statePanel_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  std::array<QAction*, 6> actions_{};
  QLineEdit* deviceEdit_ = nullptr;
  QLineEdit* pathEdit_ = nullptr;
  QCheckBox* autoPlayBox_ = nullptr;
  int shownState_ = 0;
  bool recordingLook_ = false;
  bool closing_ = false;
};

}  // namespace app

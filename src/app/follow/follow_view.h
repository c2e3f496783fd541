#pragma once
// What the follow-read session shows and asks through its window. The Qt
// window implements it; tests implement it with a recorder, so the session
// runs without modal dialogs.

#include <QString>
#include <QStringList>
#include <array>

#include "app/follow/compare_painter.h"

namespace app {

class FollowView {
 public:
  virtual ~FollowView() = default;
  // The state (0..3) for the state panel, the toolbar's enabled buttons in
  // toolbar order and its recording look.
  virtual void showState(int state, const std::array<bool, 6>& enabled) = 0;
  virtual void hideTooltip() = 0;
  virtual void setStatusText(const QString& text) = 0;
  virtual void setDeviceName(const QString& name) = 0;
  virtual void setRecordingPath(const QString& path) = 0;
  virtual void setAutoPlay(bool on) = 0;
  // The save chooser for "*.mp3"; empty when cancelled.
  virtual QString chooseRecordingFile() = 0;
  // The device chooser; the chosen index, or -1 when cancelled.
  virtual int chooseDevice(const QStringList& names, int selected) = 0;
  virtual void showDeviceProperties(const QString& caption, const QString& text) = 0;
  // The reference and the recording drawn in the state panel.
  virtual void showComparison(const ComparePicture&) {}
  // Destroys the window (the session is gone by then).
  virtual void closeWindow() = 0;
};

}  // namespace app

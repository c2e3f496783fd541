#pragma once
// The strip across the top of the main window: sentence mode, volume and
// mute, plays per sentence, file loop and subtitle offset. Each change goes
// straight into AppState. The bare background drags the main window; the
// right end is kept for the announcement page (setPageHost).

#include <QWidget>

#include "app/ui_services.h"
#include "app/view/window_drag.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

namespace app {

class AppState;

class ControlPanel : public QWidget, public ControlPanelView {
  Q_OBJECT
 public:
  static constexpr int kHeight = 85;

  explicit ControlPanel(AppState& state, QWidget* parent = nullptr);

  // ControlPanelView
  void setOffsetLabel(const QString& text) override;
  void setOffsetButtonEnabled(bool enabled) override;

  // Places `page` at the right end (610, 5) and keeps it there on resize.
  void setPageHost(QWidget* page);
  // Where the page goes for the current size.
  QRect pageRect() const;

  QComboBox* modeSelector() const { return mode_; }
  QSlider* volumeSlider() const { return volume_; }
  QCheckBox* muteBox() const { return mute_; }
  QCheckBox* fileLoopBox() const { return fileLoop_; }
  QLabel* totalCountLabel() const { return totalCount_; }
  QLabel* offsetLabel() const { return offset_; }
  QPushButton* totalCountButton() const { return totalCountButton_; }
  QPushButton* offsetButton() const { return offsetButton_; }

 public slots:
  void changeTotalCount();  // runs the repeat-count dialog
  void changeOffset();      // runs the offset dialog

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* addLabel(const QString& text, double x, double y, double w, double h);

  AppState& state_;
  WindowDrag drag_;
  QFrame* topLine_;
  QFrame* bottomLine_;
  QFrame* columnLines_[4];
  QComboBox* mode_;
  QSlider* volume_;
  QCheckBox* mute_;
  QLabel* totalCount_;
  QPushButton* totalCountButton_;
  QCheckBox* fileLoop_;
  QLabel* offset_;
  QPushButton* offsetButton_;
  QWidget* page_ = nullptr;
};

}  // namespace app

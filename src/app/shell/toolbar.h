#pragma once
// The toolbar along the bottom of the content pane: open, play/pause, stop,
// previous, next, repeat and follow-read, with separators between groups.
// Its clicks come out as commands; which buttons are enabled and whether
// button 3 shows play or pause follow AppState.

#include <QToolBar>
#include <array>

#include "app/ui_services.h"

class QAction;

namespace app {

class AppState;

class Toolbar : public QToolBar, public ToolbarView {
  Q_OBJECT
 public:
  Toolbar(AppState& state, QWidget* parent);

  void hideTooltip() override;
  void updateToolbarImage(bool playing) override;
  void updateToolbarStates() override;

  // The button of toolbar image `index` (0 open .. 6 follow-read).
  QAction* buttonAction(int index) const { return buttons_[index]; }
  bool showsPauseImage() const { return showsPause_; }
  // The tooltip the button of `index` shows now (the play/pause button names
  // what a click will do).
  QString tooltipText(int index) const;

 signals:
  void commandTriggered(int command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  AppState& state_;
  std::array<QAction*, 7> buttons_{};
  bool showsPause_ = false;
};

}  // namespace app

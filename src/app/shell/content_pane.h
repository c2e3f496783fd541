#pragma once
// The main window's content above the status bar: control panel (85 px),
// usage-hint strip (26 px), sentence panel (160 px), the subtitle list (the
// rest) and the toolbar along the bottom edge. Forwards the toolbar's
// commands to AppState.

#include <QWidget>

#include "app/shell/window_factory.h"

namespace app {

class AppState;
class Toolbar;

class ContentPane : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kControlPanelHeight = 85;
  static constexpr int kHintPanelHeight = 26;
  static constexpr int kSentencePanelHeight = 160;
  static constexpr int kListTop = kControlPanelHeight + kHintPanelHeight + kSentencePanelHeight;

  ContentPane(AppState& state, QWidget* parent);

  QWidget* controlPanel() const { return controlPanel_; }
  QWidget* hintPanel() const { return hintPanel_; }
  QWidget* sentencePanel() const { return sentencePanel_; }
  QWidget* listPane() const { return listPane_; }
  Toolbar* toolbar() const { return toolbar_; }

  // Toolbar commands (others are ignored).
  void onCommand(int command);
  // Pauses playback and opens the follow-read window centred on the screen,
  // disabling the main window until it closes. Without a file: nothing.
  void openFollowWindow();

 signals:
  // The follow-read window was opened; the main window routes its keys there.
  void followWindowOpened(const FollowWindowHandle& follow);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutPanes();

  AppState& state_;
  QWidget* controlPanel_ = nullptr;
  QWidget* hintPanel_ = nullptr;
  QWidget* sentencePanel_ = nullptr;
  QWidget* listPane_ = nullptr;
  Toolbar* toolbar_ = nullptr;
};

// Moves `window` to the middle of its screen (the primary screen when it has
// none): x = (W - w) / 2, y = (H - h) / 2, truncated, and 0 when negative.
// The size stays; the window is raised.
void centerOnScreen(QWidget* window);

}  // namespace app
